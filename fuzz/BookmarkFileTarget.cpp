// The bookmark file on any bytes, as an import or a planted list arrives: it is read or refused
// with a reason, never worse, and what is read is written again as a file that reads back the
// same.

#include "bookmarks/BookmarkFile.h"
#include "fuzz/FuzzCheck.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BookmarkFileContents contents;
    try {
        contents = ReadBookmarkFile({reinterpret_cast<const char*>(data), size});
    } catch (const BookmarkFileError&) {
        return 0;
    }
    const std::string again =
        WriteBookmarkFile(contents.marks, contents.file ? &*contents.file : nullptr);
    const BookmarkFileContents back = ReadBookmarkFile(again);
    Require(back.marks.size() == contents.marks.size(), "every bookmark is written again");
    for (size_t i = 0; i < back.marks.size(); ++i) {
        const Bookmark& was = contents.marks[i];
        const Bookmark& is = back.marks[i];
        Require(is.Range() == was.Range() && is.name == was.name && is.note == was.note &&
                    is.colour == was.colour && is.anchor == was.anchor &&
                    is.anchorBefore == was.anchorBefore,
                "a bookmark reads back as it was written");
    }
    Require(back.file.has_value() == contents.file.has_value(), "the file it is kept for too");
    return 0;
}
