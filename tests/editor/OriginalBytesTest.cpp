// The table of original bytes against a plain map, through growth and erasure in every order.
#include "editor/OriginalBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

// Runs the same random inserts and erasures on the table and on a std::map and requires them to
// agree. Presence and count are compared after every step, the stored bytes once at the end of a
// seed. Fixed seeds make a failure repeatable, and the message names the seed and step. A second
// test bounds the memory used per entry.
TEST(OriginalBytes, AgreesWithAPlainMapThroughInsertsAndErasures) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937_64 random(seed);
        // Neighbouring offsets and far ones, over a range small enough to hit the same often.
        const int64_t range = seed % 2 ? 3000 : int64_t{1} << 40;
        OriginalBytes table;
        std::map<int64_t, uint8_t> plain;
        for (int step = 0; step < 20000; ++step) {
            const int64_t offset = static_cast<int64_t>(random() % range);
            const auto found = plain.find(offset);
            // Only an absent offset is inserted. A present one is erased, and an absent one is
            // sometimes erased too, which must change nothing.
            if (random() % 3 == 0 && found == plain.end()) {
                const auto byte = static_cast<uint8_t>(random());
                table.Insert(offset, byte);
                plain.emplace(offset, byte);
            } else if (found != plain.end() || random() % 2) {
                table.Erase(offset);
                plain.erase(offset);
            }
            const uint8_t* got = table.Find(offset);
            ASSERT_EQ(got != nullptr, plain.count(offset) != 0) << seed << " " << step;
            ASSERT_EQ(table.Count(), plain.size());
        }
        for (const auto& [offset, byte] : plain) {
            const uint8_t* got = table.Find(offset);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(*got, byte);
        }
        table.Clear();
        EXPECT_TRUE(table.Empty());
        EXPECT_EQ(table.Find(0), nullptr);
        // Clearing must give the memory back, not just drop the entries.
        EXPECT_EQ(table.MemoryBytes(), 0u);
    }
}

TEST(OriginalBytes, AnEntryCostsLessThanTwentyFourBytes) {
    OriginalBytes table;
    for (int64_t offset = 0; offset < 100000; ++offset)
        table.Insert(offset * 64, 1);
    EXPECT_LT(table.MemoryBytes(), 24 * table.Count());
}
