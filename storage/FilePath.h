// A path as the file system holds it: its native bytes, carried unchanged from the file dialog to
// the open and the save, so that any name the file system holds opens and saves under that name.
// Only its display goes through the 8-bit code page (a path from an 8-bit text is made by
// FilePathFromAnsi in platform/, where such texts meet Qt's Unicode).
#pragma once

#include <string>

class TFilePath {
public:
    TFilePath() = default;
    // The native bytes, as the system calls take them.
    static TFilePath FromNative(std::string bytes) { return TFilePath(std::move(bytes)); }

    const std::string& Native() const { return native_; }
    bool Empty() const { return native_.empty(); }
    // The path as panels and messages show it, on one line, its bytes read as UTF-8 (a byte that
    // starts no valid sequence shows as "?"): a character outside the code page
    // shows as "?", a control character as an escape ("\n", "\t", "\r", else "\x1B"), so that
    // a name holding a line break or an escape neither splits the text nor hides in it.
    std::string Display() const;

    friend bool operator==(const TFilePath&, const TFilePath&) = default;

private:
    explicit TFilePath(std::string native) : native_(std::move(native)) {}

    std::string native_;
};
