// The bookmarks kept for each file in the user's private state folder, one file each, named for
// the file's path and holding its identity: written whole through the safe save, so that an end
// part-way leaves the old list or the new one; read as a file others might have planted, so that
// a damaged or foreign one is set aside and told of, and nothing else is touched.
#pragma once

#include "bookmarks/BookmarkFile.h"

#include <optional>
#include <string>

// The user's private state folder, where the journals are too; empty when there is none to use.
std::string StateFolderForBookmarks();

class BookmarkStore {
public:
    // folder: the private state folder; none (empty) keeps nothing.
    explicit BookmarkStore(std::string folder) : folder_(std::move(folder)) {}

    bool Usable() const { return !folder_.empty(); }
    // Where the bookmarks of the file at filePath (native bytes) are kept.
    std::string PlaceFor(const std::string& filePath) const;

    struct Kept {
        std::optional<BookmarkFileContents> contents; // none when nothing is kept
        // What the user must hear of a list that was set aside: names it and where it went.
        std::string problem;
    };
    // What is kept for the file at filePath. A list kept for another path (a name shared by
    // chance), one that is damaged, or one that is no private regular file of the user's is
    // set aside as its name with ".damaged".
    Kept Load(const std::string& filePath) const;
    // Keeps marks for file in place of what was kept; with none, what was kept goes. Raises the
    // save's failures (storage/Exceptions.h).
    void Keep(const BookmarkedFile& file, const std::vector<Bookmark>& marks) const;

private:
    std::string folder_;
};

// Reads the bookmark file at path as Import takes it (a regular file, at most
// kLargestBookmarkFile); raises BookmarkFileError saying what is wrong.
BookmarkFileContents ReadBookmarkFileAt(const std::string& path);
// Writes marks (without the file they belong to) to path as Export does, through the safe save.
void WriteBookmarkFileAt(const std::string& path, const std::vector<Bookmark>& marks);
