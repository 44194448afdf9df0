// One bookmark: a range of a file's bytes with a name, a note and a colour, and the bytes around
// its start as they were when it was last placed (its anchor), by which it is found again after
// another program changed the file.
#pragma once

#include "document/ByteRange.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small set, each drawn in a shade that suits a light and a dark theme alike.
enum class BookmarkColour : uint8_t { Yellow, Green, Blue, Red, Purple };
inline constexpr std::array<std::string_view, 5> kBookmarkColourNames = {"yellow", "green", "blue",
                                                                         "red", "purple"};
std::string_view NameOf(BookmarkColour colour);
std::optional<BookmarkColour> ColourNamed(std::string_view name);

// Where a bookmark stands after its file was opened again.
enum class BookmarkPlace : uint8_t {
    Placed,   // on its bytes
    NotFound, // the file changed and its anchor is nowhere near its old place
    PastEnd,  // the file shrank below its start
};

struct Bookmark {
    uint64_t id = 0; // given by the list, unique in it
    int64_t offset = 0;
    int64_t length = 1;
    std::string name; // in the program's code page
    std::string note;
    BookmarkColour colour = BookmarkColour::Yellow;
    BookmarkPlace place = BookmarkPlace::Placed;
    // The bytes from offset - anchorBefore on, as they were when the bookmark was last placed.
    std::vector<uint8_t> anchor;
    int64_t anchorBefore = 0;

    ByteRange Range() const { return {offset, length}; }
    bool Placed() const { return place == BookmarkPlace::Placed; }
};
