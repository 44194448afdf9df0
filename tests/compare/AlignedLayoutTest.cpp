/*
 * Checks how a list of differences between two sides is laid out as one row of places, with a gap
 * where one side has no byte. Each layout is turned into short texts place by place and compared
 * whole, so a shifted or missing place shows up at once.
 */
#include "compare/AlignedLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = DifferenceKind;

// The places of a layout, as "a:b" with "-" for a gap and the kind's letter after a change.
std::vector<std::string> Places(const AlignedLayout& layout) {
    std::vector<std::string> places;
    for (int64_t place = 0; place < layout.Size(); ++place) {
        const AlignedPlace at = layout.At(place);
        const auto side = [](int64_t offset) {
            return offset < 0 ? std::string("-") : std::to_string(offset);
        };
        // Indexed by the kind's number, so the order has to follow the enum, with 0 for bytes that
        // match.
        const char* kinds[] = {"", "c", "a", "b"};
        places.push_back(side(at.a) + ":" + side(at.b) + kinds[static_cast<int>(at.kind)]);
    }
    return places;
}

TEST(AlignedLayout, KeepsMatchingBytesLevelWithGapsAcrossFromWhatOneSideLacks) {
    // a: 0 1 2 3 4 5 6 7; b inserts 2 bytes after 1, lacks 4, changes 6 and 7 into 3 bytes.
    const AlignedLayout layout(
        {{Kind::Inserted, 2, 0, 2, 2}, {Kind::Deleted, 4, 1, 6, 0}, {Kind::Changed, 6, 2, 7, 3}}, 8,
        10);
    // The change of 2 bytes into 3 takes three places, the longer of its sides, and its gap comes
    // last.
    EXPECT_EQ(Places(layout), (std::vector<std::string>{"0:0", "1:1", "-:2b", "-:3b", "2:4", "3:5",
                                                        "4:-a", "5:6", "6:7c", "7:8c", "-:9b"}));
    // Takes the index of a difference and gives its first place: "4:-a" is at 6.
    EXPECT_EQ(layout.PlaceOf(1), 6);
    EXPECT_EQ(layout.PlaceOf(2), 8);
}

TEST(AlignedLayout, WithoutDifferencesPlacesAreOffsets) {
    const AlignedLayout same({}, 3, 3);
    EXPECT_EQ(Places(same), (std::vector<std::string>{"0:0", "1:1", "2:2"}));
    const AlignedLayout empty({}, 0, 0);
    EXPECT_EQ(empty.Size(), 0);
    const AlignedLayout grown({{Kind::Inserted, 0, 0, 0, 2}}, 0, 2);
    EXPECT_EQ(Places(grown), (std::vector<std::string>{"-:0b", "-:1b"}));
}

} // namespace
