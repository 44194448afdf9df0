/*
 * Turns a list of bookmarks into versioned JSON text and back. Writing builds a tree of JsonValue
 * and prints it; reading checks the text's size, parses it, checks format and version, and then
 * takes out the file's identity and the marks one by one. Texts cross between the program's code
 * page and UTF-8 on the way, while paths and anchors travel as hex because they may hold any
 * bytes. Errors of the JSON layer are caught and raised again as BookmarkFileError with words that
 * name the faulty part.
 */
#include "bookmarks/BookmarkFile.h"

#include "bookmarks/Json.h"
#include "storage/Windows1252.h"

#include <limits>

namespace {
// Written into each file and compared on reading; changing it makes the files already written
// unreadable.
constexpr const char* kFormat = "orlimo-bookmarks";

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Without the cast a char above 0x7F could be negative, and the shift would give an index
        // outside the digits. Byte 0x3A becomes "3a".
        const auto byte = static_cast<unsigned char>(c);
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes digits of either case, though Hex writes small ones: "3A" gives 3 * 16 + 10 = 58. An empty
// text gives no bytes; what names the value in the error.
std::string Unhex(const std::string& text, const char* what) {
    if (text.size() % 2 != 0)
        throw BookmarkFileError(std::string(what) + " is no even count of hex digits");
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            throw BookmarkFileError(std::string(what) + " holds a character that is no hex digit");
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// Writes at most three bytes, so code must lie below 0x10000. For 0xE9 the two-byte form gives
// 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void PutUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The program's 8-bit texts meet the file's UTF-8 here.
std::string Utf8Of(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0x9F are looked up in the table; all others have the same number as their
        // Unicode character.
        PutUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
    }
    return out;
}

// A character outside the code page becomes "?", as the platform makes it.
char CodePageByte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code < 0x100))
        return static_cast<char>(code);
    // The reverse of the table lookup in Utf8Of: the index found, added to 0x80, is the byte.
    for (size_t i = 0; i < kWindows1252High.size(); ++i)
        if (kWindows1252High[i] == code)
            return static_cast<char>(0x80 + i);
    return '?';
}

// How many bytes follow lead in its UTF-8 sequence; -1 for no lead byte.
int Following(unsigned char lead) {
    if (lead < 0x80)
        return 0;
    // 0xC0 and 0xC1 are left out because they could only begin an overlong form of a character
    // below 0x80. Bytes 0x80 to 0xBF continue a sequence and cannot begin one.
    if (lead >= 0xC2 && lead < 0xE0)
        return 1;
    if (lead >= 0xE0 && lead < 0xF0)
        return 2;
    if (lead >= 0xF0 && lead < 0xF5)
        return 3;
    return -1;
}

std::string CodePageOf(const std::string& utf8, const std::string& what) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int more = Following(lead);
        // Checked before the following bytes are read: a lead that needs two more with only two
        // bytes left, itself included, is refused as 2 <= 2.
        if (more < 0 || utf8.size() - i <= static_cast<size_t>(more))
            throw BookmarkFileError(what + " is no UTF-8 text");
        // The shifted mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. So 0xC3 0xA9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t code = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                throw BookmarkFileError(what + " is no UTF-8 text");
            code = (code << 6) | (next & 0x3F);
        }
        out += CodePageByte(code);
        i += static_cast<size_t>(more) + 1;
    }
    return out;
}

JsonValue Number(int64_t value) {
    return JsonValue::Integer(value);
}

// The id and the place are not written: a mark read back has id 0 until a list numbers it, and
// counts as Placed until it is checked against a document.
JsonValue MarkValue(const Bookmark& mark) {
    JsonValue value = JsonValue::Object();
    value.Set("offset", Number(mark.offset));
    value.Set("length", Number(mark.length));
    value.Set("name", JsonValue::String(Utf8Of(mark.name)));
    value.Set("note", JsonValue::String(Utf8Of(mark.note)));
    value.Set("colour", JsonValue::String(std::string(NameOf(mark.colour))));
    value.Set("anchor", JsonValue::String(Hex({reinterpret_cast<const char*>(mark.anchor.data()),
                                               mark.anchor.size()})));
    value.Set("anchorBefore", Number(mark.anchorBefore));
    return value;
}

// For members that must be there; the optional ones are asked for with Member, which gives null
// when they are missing.
const JsonValue& Needed(const JsonValue& object, const char* name, const std::string& where) {
    const JsonValue* member = object.Member(name);
    if (!member)
        throw BookmarkFileError(where + " has no \"" + name + "\"");
    return *member;
}

// Changes the JSON layer's error into the one that callers of ReadBookmarkFile expect, with what
// naming the value.
int64_t IntegerOf(const JsonValue& value, const std::string& what) {
    try {
        return value.AsInteger();
    } catch (const JsonError&) {
        throw BookmarkFileError(what + " is no whole number");
    }
}

std::string TextOf(const JsonValue& value, const std::string& what) {
    try {
        return value.AsString();
    } catch (const JsonError&) {
        throw BookmarkFileError(what + " is no text");
    }
}

Bookmark MarkOf(const JsonValue& value, size_t index) {
    // Messages count from one, so index 0 is "bookmark 1".
    const std::string where = "bookmark " + std::to_string(index + 1);
    if (value.Type() != JsonValue::Kind::Object)
        throw BookmarkFileError(where + " is no object");
    Bookmark mark;
    mark.offset = IntegerOf(Needed(value, "offset", where), where + "'s offset");
    if (const JsonValue* length = value.Member("length"))
        mark.length = IntegerOf(*length, where + "'s length");
    // Written as a subtraction because offset + length could overflow. The test for a negative
    // offset must come first, since it keeps the subtraction itself in range.
    if (mark.offset < 0 || mark.length < 1 ||
        mark.length > std::numeric_limits<int64_t>::max() - mark.offset)
        throw BookmarkFileError(where + " has an offset or a length out of range");
    if (const JsonValue* name = value.Member("name"))
        mark.name = CodePageOf(TextOf(*name, where + "'s name"), where + "'s name");
    if (const JsonValue* note = value.Member("note"))
        mark.note = CodePageOf(TextOf(*note, where + "'s note"), where + "'s note");
    if (const JsonValue* colour = value.Member("colour")) {
        const std::optional<BookmarkColour> named =
            ColourNamed(TextOf(*colour, where + "'s colour"));
        // A missing colour leaves the default, but an unknown one refuses the file.
        if (!named)
            throw BookmarkFileError(where +
                                    "'s colour is none of yellow, green, blue, red, purple");
        mark.colour = *named;
    }
    if (const JsonValue* anchor = value.Member("anchor")) {
        const std::string bytes = Unhex(TextOf(*anchor, where + "'s anchor"), "an anchor");
        mark.anchor.assign(bytes.begin(), bytes.end());
        const JsonValue* before = value.Member("anchorBefore");
        mark.anchorBefore = before ? IntegerOf(*before, where + "'s anchorBefore") : 0;
        // An anchor of 32 bytes may have an anchorBefore of 0 to 32; the last means that it ends
        // where the mark starts, as happens for a mark at the document's end. One greater than the
        // offset would put the anchor's start below 0.
        if (mark.anchorBefore < 0 || mark.anchorBefore >= static_cast<int64_t>(bytes.size() + 1) ||
            mark.anchorBefore > mark.offset || bytes.size() > 4096)
            throw BookmarkFileError(where + "'s anchor does not fit its offset");
    }
    return mark;
}

// Each member but "edited" is needed here, although "file" itself may be left out.
BookmarkedFile FileOf(const JsonValue& value) {
    if (value.Type() != JsonValue::Kind::Object)
        throw BookmarkFileError("\"file\" is no object");
    BookmarkedFile file;
    file.path = Unhex(TextOf(Needed(value, "path", "\"file\""), "the file's path"), "the path");
    file.identity.device =
        static_cast<uint64_t>(IntegerOf(Needed(value, "device", "\"file\""), "the device"));
    file.identity.inode =
        static_cast<uint64_t>(IntegerOf(Needed(value, "inode", "\"file\""), "the inode"));
    file.identity.size = IntegerOf(Needed(value, "size", "\"file\""), "the size");
    file.identity.modifiedNs = IntegerOf(Needed(value, "modified", "\"file\""), "the time");
    // Anything but a JSON true, a value of another type included, counts as not edited.
    if (const JsonValue* edited = value.Member("edited"))
        file.edited = edited->Type() == JsonValue::Kind::Bool && edited->AsBool();
    return file;
}
} // namespace

// With a null file the "file" member is left out. The marks are written in the order given.
std::string WriteBookmarkFile(const std::vector<Bookmark>& marks, const BookmarkedFile* file) {
    JsonValue root = JsonValue::Object();
    root.Set("format", JsonValue::String(kFormat));
    root.Set("version", Number(kBookmarkFileVersion));
    if (file) {
        JsonValue kept = JsonValue::Object();
        kept.Set("path", JsonValue::String(Hex(file->path)));
        kept.Set("device", Number(static_cast<int64_t>(file->identity.device)));
        kept.Set("inode", Number(static_cast<int64_t>(file->identity.inode)));
        kept.Set("size", Number(file->identity.size));
        kept.Set("modified", Number(file->identity.modifiedNs));
        kept.Set("edited", JsonValue::Bool(file->edited));
        root.Set("file", std::move(kept));
    }
    JsonValue list = JsonValue::Array();
    for (const Bookmark& mark : marks)
        list.Add(MarkValue(mark));
    root.Set("bookmarks", std::move(list));
    return root.Write();
}

BookmarkFileContents ReadBookmarkFile(std::string_view text) {
    // Checked before parsing, so that an oversized text costs no tree.
    if (static_cast<int64_t>(text.size()) > kLargestBookmarkFile)
        throw BookmarkFileError("it is larger than a bookmark file may be");
    JsonValue root;
    try {
        root = ReadJson(text);
    } catch (const JsonError& error) {
        throw BookmarkFileError(std::string("it is no JSON (") + error.what() + ")");
    }
    if (root.Type() != JsonValue::Kind::Object)
        throw BookmarkFileError("it is no bookmark file");
    const JsonValue* format = root.Member("format");
    if (!format || format->Type() != JsonValue::Kind::String || format->AsString() != kFormat)
        throw BookmarkFileError("it is no bookmark file");
    // Checked before the other members, so that a file of another version is refused for its
    // version and not for a member that looks wrong.
    const int64_t version = IntegerOf(Needed(root, "version", "the file"), "the version");
    if (version != kBookmarkFileVersion)
        throw BookmarkFileError("it is of version " + std::to_string(version) +
                                ", which this program does not read");
    BookmarkFileContents contents;
    if (const JsonValue* file = root.Member("file"))
        contents.file = FileOf(*file);
    const JsonValue& list = Needed(root, "bookmarks", "the file");
    if (list.Type() != JsonValue::Kind::Array)
        throw BookmarkFileError("\"bookmarks\" is no list");
    // Checked before the first mark is converted.
    if (list.Items().size() > kMostBookmarks)
        throw BookmarkFileError("it holds more bookmarks than may be kept");
    // The first faulty mark raises an error and ends the reading, so the caller gets the whole
    // list or none of it.
    for (size_t i = 0; i < list.Items().size(); ++i)
        contents.marks.push_back(MarkOf(list.Items()[i], i));
    return contents;
}
