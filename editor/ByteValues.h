// The bytes at the cursor read as values (integers of both byte orders, floats, the byte's digits,
// a UTF-8 character, Unix times), and a typed value turned back into the bytes it stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class ValueType : uint8_t { Int, UInt, Float, Binary, Octal, Utf8, UnixTime };

struct ValueRow {
    const char* name; // as shown and as a refusal names it: "int16 LE"
    ValueType type;
    int width; // the bytes the value takes; a UTF-8 character up to 4
    bool bigEndian;
};

// The rows in the order they are shown.
std::span<const ValueRow> ValueRows();

// The most bytes any row reads.
constexpr int MaxValueWidth = 8;

// The value of row read from bytes (those from the cursor on, up to MaxValueWidth): empty when
// the document ends before the value does.
std::string ValueText(const ValueRow& row, std::span<const uint8_t> bytes);

// A typed value of row as the bytes to write over the ones it was read from, or why it is
// refused ("int16 LE takes -32768 to 32767"). A UTF-8 character is its own length.
struct ValueParse {
    std::optional<std::vector<uint8_t>> bytes;
    std::string refusal;
};
ValueParse ParseValue(const ValueRow& row, const std::string& text);

// The UTF-8 character that starts bytes: its code point and length, or none when the bytes do
// not start a valid one (overlong forms, surrogates and values past U+10FFFF included).
struct Utf8Char {
    uint32_t codePoint;
    int length;
};
std::optional<Utf8Char> DecodeUtf8(std::span<const uint8_t> bytes);

// Seconds since 1970 as "2026-12-25T01:02:03Z", years beyond four digits signed.
std::string IsoTimeText(int64_t seconds);
