// How bytes read as text in an encoding other than the designed code page, through the system's
// converters (ICU's, through Qt): each byte as the character it begins, as the continuation of
// the character begun before it, or as no part of any character.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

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
