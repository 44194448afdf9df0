// A byte pattern as Find Bytes takes it: pairs of hexadecimal digits, "??" for any byte, read
// from what the user typed, with a refusal that says what is wrong and where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BytePattern {
    // The value each place must hold; 0 where any byte will do.
    std::vector<uint8_t> bytes;
    // 0xFF where the place must hold its value, 0 for a wildcard.
    std::vector<uint8_t> masks;

    size_t Size() const { return bytes.size(); }
    bool HasWildcards() const;
    friend bool operator==(const BytePattern&, const BytePattern&) = default;
};

// A pattern made of text's bytes, none of them a wildcard.
BytePattern PatternOfBytes(std::string_view text);

// The pattern that typed describes: pairs of hexadecimal digits of either case, "??" for any
// byte, blanks and tabs between the pairs and around them. A refusal names the fault and, where it
// has one, its column (counted from 1 in typed): an empty text, a digit without its partner, a
// character that is neither a digit nor "?", a "?" beside a digit, a pattern of wildcards only.
struct PatternReading {
    std::optional<BytePattern> pattern;
    std::string refusal;
};
PatternReading ReadBytePattern(std::string_view typed);
