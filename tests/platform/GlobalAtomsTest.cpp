/*
 * Checks the atom functions through one reference-counted table: adding a name again returns the
 * same atom and raises its count, and the name is found until as many deletes have followed. Each
 * test gets its own runtime folder from the fixture, so no atoms carry over between tests.
 */
#include "platform/win/GlobalAtoms.h"
#include "tests/support/PrivateRuntimeFolder.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

class GlobalAtomsTest : public testing::Test {
protected:
    PrivateRuntimeFolder runtime;
};

TEST_F(GlobalAtomsTest, CountsReferencesPerNameRegardlessOfCase) {
    EXPECT_EQ(GlobalFindAtomA("OnlyOneX"), 0);
    const ATOM first = GlobalAddAtomA("OnlyOneX");
    // String atoms start at 0xC000; lower values are integer atoms.
    ASSERT_GE(first, 0xC000);
    EXPECT_EQ(GlobalAddAtomA("onlyonex"), first);
    EXPECT_EQ(GlobalFindAtomA("ONLYONEX"), first);
    EXPECT_EQ(GlobalAtomReferences("OnlyOneX"), 2);
    EXPECT_NE(GlobalAddAtomA("Other"), first);

    EXPECT_EQ(GlobalDeleteAtom(first), 0);
    EXPECT_EQ(GlobalFindAtomA("OnlyOneX"), first);
    EXPECT_EQ(GlobalDeleteAtom(first), 0);
    EXPECT_EQ(GlobalFindAtomA("OnlyOneX"), 0);
    EXPECT_EQ(GlobalAtomReferences("OnlyOneX"), 0);
    // A delete that fails returns the atom itself, while success returns 0.
    EXPECT_EQ(GlobalDeleteAtom(first), first) << "no reference of this process is left";
    EXPECT_EQ(GlobalDeleteAtom(GlobalFindAtomA("Other")), 0);
}

TEST_F(GlobalAtomsTest, RefusesEmptyAndOverlongNames) {
    EXPECT_EQ(GlobalAddAtomA(""), 0);
    EXPECT_EQ(GlobalAddAtomA(nullptr), 0);
    EXPECT_EQ(GlobalAddAtomA(std::string(256, 'a').c_str()), 0);
    // 255 characters is the longest accepted name, one less than the refused one above.
    const ATOM longest = GlobalAddAtomA(std::string(255, 'a').c_str());
    EXPECT_NE(longest, 0);
    EXPECT_EQ(GlobalDeleteAtom(longest), 0);
}

TEST_F(GlobalAtomsTest, ATableOthersMayEnterIsNotUsed) {
    const std::string table = runtime.Path() + "/orlimo-atoms";
    ASSERT_EQ(mkdir(table.c_str(), 0700), 0);
    // mkdir's mode is cut by the umask, so chmod sets the group and other bits for certain.
    ASSERT_EQ(chmod(table.c_str(), 0755), 0);
    EXPECT_EQ(GlobalAddAtomA("Exposed"), 0);
    EXPECT_EQ(GlobalFindAtomA("Exposed"), 0);
}

} // namespace
