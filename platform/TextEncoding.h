// How bytes read as text in an encoding other than the designed code page, through the system's
// converters (ICU's, through Qt): each byte as the character it begins, as the continuation of
// the character begun before it, or as no part of any character.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A text written in an encoding: its bytes, or the first of its characters the encoding cannot
// hold (and then no bytes).
struct TEncodedText {
    std::vector<uint8_t> bytes;
    std::optional<char32_t> lacking;
};

enum class TByteRole : uint8_t { Begins, Continues, Invalid };

struct TReadByte {
    char32_t character = 0; // of a byte that begins one
    TByteRole role = TByteRole::Invalid;
    friend bool operator==(const TReadByte&, const TReadByte&) = default;
};

class TTextEncoding {
public:
    // name as the system's converters know it ("KOI8-R", "IBM437", "UTF-16LE"); Known() tells
    // whether one does.
    explicit TTextEncoding(const std::string& name);
    ~TTextEncoding();
    TTextEncoding(const TTextEncoding&) = delete;
    TTextEncoding& operator=(const TTextEncoding&) = delete;

    const std::string& Name() const { return name_; }
    bool Known() const { return known_; }
    // Reads bytes as a text whose first byte begins a character (or a unit); a character that
    // the end of bytes cuts short is invalid. out gets one entry for each byte.
    void Read(std::span<const uint8_t> bytes, std::vector<TReadByte>& out) const;
    // bytes as the system's converter reads them whole, U+FFFD for what is no character. Safe on
    // any thread.
    std::u32string Decode(std::span<const uint8_t> bytes) const;
    // text written in the encoding; a character it cannot hold, or one that would not read back
    // as itself, is lacking. Safe on any thread.
    TEncodedText Encode(std::u32string_view text) const;
    // The same of a text of the code page.
    TEncodedText EncodeAnsi(const std::string& text) const;

private:
    // What a lead byte and the byte after it read as.
    struct PairReading {
        enum class Kind : uint8_t { OneCharacter, BothInvalid, LeadInvalid };
        char32_t character = 0;
        Kind kind = Kind::BothInvalid;
    };
    bool ReadPairs(uint8_t lead, std::vector<PairReading>& pairs) const;
    void ReadTables(std::span<const uint8_t> bytes, std::vector<TReadByte>& out) const;
    void ReadEach(std::span<const uint8_t> bytes, std::vector<TReadByte>& out) const;
    std::string name_;
    bool known_ = false;
    // Of every byte, for an encoding whose characters take one byte or two; empty otherwise.
    std::vector<TReadByte> singleBytes_;
    // Of a lead byte, what each byte after it reads as with it; empty for a byte that is alone.
    std::vector<std::vector<PairReading>> pairs_;
};

// A character as a message names it: itself in quotes when the code page holds it, and its code
// point ("'A' (U+0041)", "U+2603").
std::string NamedCharacter(char32_t character);
