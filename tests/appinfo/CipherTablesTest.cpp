/*
 * Checks the properties of the substitution tables and addends that let the cipher be undone:
 * every table maps back through itself, and the rolling counter always restarts at a usable value.
 */
#include "appinfo/core/CipherTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST(CipherTables, EachIsAPermutationAndItsOwnInverse) {
    for (const TSubstTable* table : {&kSubstTable1, &kSubstTable2, &kSubstTable3}) {
        const std::set<uint8_t> values(table->begin(), table->end());
        EXPECT_EQ(values.size(), 256u);
        for (int v = 0; v < 256; ++v)
            EXPECT_EQ((*table)[(*table)[v]], v) << "value " << v;
    }
    EXPECT_NE(kSubstTable1, kSubstTable2);
    EXPECT_NE(kSubstTable2, kSubstTable3);
    EXPECT_NE(kSubstTable1, kSubstTable3);
}

TEST(CipherTables, ModuliAreDistinctAndTheRestartLiesBelowThemAll) {
    // The set drops duplicates and sorts, so its size proves the moduli distinct and its last
    // element is the largest.
    std::set<uint8_t> moduli(kAddendModuli.begin(), kAddendModuli.end());
    EXPECT_EQ(moduli.size(), 3u);
    EXPECT_GT(kAddendRestart, 0);
    EXPECT_LT(kAddendRestart, *std::min_element(kAddendModuli.begin(), kAddendModuli.end()));
    EXPECT_LT(*moduli.rbegin(), 128);
}
