// What Find and Replace is asked: the Find box and the Replace with box, what they hold (text in
// an encoding, hex with "??", a number of a type and byte order, a regular expression), read into
// a finder and the bytes that take a match's place, or refused with what is wrong.
#pragma once

#include "find/Finder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class FindKind : uint8_t { Text, Hex, Number, Regex };
enum class TextCoding : uint8_t { Windows1252, Utf8, Utf16LE, Utf16BE };
enum class NumberType : uint8_t {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float32,
    Float64
};

// A box's text both as the code page has it (what the designed search reads) and as UTF-8 (what
// the other encodings are made from).
struct TypedText {
    std::string codePage;
    std::string utf8;
    friend bool operator==(const TypedText&, const TypedText&) = default;
};

struct FindQuery {
    FindKind kind = FindKind::Text;
    TypedText find;
    TypedText replacement;
    TextCoding coding = TextCoding::Windows1252;
    bool matchCase = true;
    NumberType number = NumberType::Int32;
    bool bigEndian = false;
    // How far a float found may lie from the one asked for; a text as the Number box takes one.
    std::string tolerance = "0";
    friend bool operator==(const FindQuery&, const FindQuery&) = default;
};

// The bytes that take a match's place: kept places take the found byte at the same place.
struct Replacement {
    std::vector<uint8_t> bytes;
    std::vector<bool> kept;

    std::vector<uint8_t> For(std::span<const uint8_t> found) const;
    bool KeepsAny() const;
};

struct ReadQuery {
    std::shared_ptr<const Finder> finder;
    // Why the Find box was refused; empty when it was read.
    std::string findRefusal;
    std::optional<Replacement> replacement;
    // Why the Replace with box was refused; empty when it was read.
    std::string replacementRefusal;
};

ReadQuery ReadFindQuery(const FindQuery& query);

// The text's bytes in coding (UTF-8 and UTF-16 from text.utf8, the designed code page from
// text.codePage).
std::string EncodedText(const TypedText& text, TextCoding coding);
