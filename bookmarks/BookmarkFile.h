// The bookmark file, as the state folder keeps one per file and as Export and Import write and
// read it: JSON, versioned. Its schema, which the manual page documents:
//   { "format": "orlimo-bookmarks", "version": 1,
//     "file": { "path": hex of the path's bytes, "device", "inode", "size", "modified" (ns),
//               "edited": whether the offsets are those of unsaved changes },      (kept only)
//     "bookmarks": [ { "offset", "length", "name", "note", "colour",
//                      "anchor": hex of the bytes around the start, "anchorBefore" } ] }
// Only format, version, bookmarks and each one's offset are needed; length is 1, texts empty
// and the colour yellow when left out; members it does not know are passed over, so that a
// script may keep its own beside them.
#pragma once

#include "bookmarks/Bookmark.h"
#include "document/FileIdentity.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int64_t kBookmarkFileVersion = 1;
// The most a bookmark file may hold, in bytes and in bookmarks.
inline constexpr int64_t kLargestBookmarkFile = int64_t{64} << 20;
inline constexpr size_t kMostBookmarks = 1'000'000;

// What is wrong with a bookmark file, in words.
struct BookmarkFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Which file a kept list belongs to, and as what it stood when the list was written.
struct BookmarkedFile {
    std::string path; // native bytes
    FileIdentity identity;
    // The offsets are those of a document with unsaved changes: to be checked by their anchors.
    bool edited = false;
};

struct BookmarkFileContents {
    std::optional<BookmarkedFile> file;
    std::vector<Bookmark> marks;
};

std::string WriteBookmarkFile(const std::vector<Bookmark>& marks,
                              const BookmarkedFile* file = nullptr);
// Raises BookmarkFileError.
BookmarkFileContents ReadBookmarkFile(std::string_view text);
