// The runs of printable characters in bytes given block by block: as Windows-1252 text (ASCII
// with the code page's letters) and as UTF-16 LE text at either parity, each run of at least the
// fewest characters asked for. A run that crosses the edge between two blocks is one run. The
// first runs found are kept up to a bound; every run is counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class StringKind : uint8_t { Ansi, Utf16Le };

struct FoundString {
    int64_t at = 0;
    // In bytes: two for each character of a UTF-16 run.
    int64_t length = 0;
    StringKind kind = StringKind::Ansi;
    // The characters in the code page, the first kTextKept of them for a longer run.
    std::string text;
    friend bool operator==(const FoundString&, const FoundString&) = default;
};

class StringScanner {
public:
    static constexpr size_t kKept = 100000;
    static constexpr size_t kTextKept = 1024;

    // fewest: the least characters a run holds (1 or more); kept: how many runs are kept.
    explicit StringScanner(int fewest = 4, size_t kept = kKept);

    // The bytes that follow those given before, the first of them at offset at.
    void Add(int64_t at, std::span<const uint8_t> bytes);
    // The bytes have ended: the runs still open end with them. The kept runs are then in order
    // of their offsets, a run of the code page before a UTF-16 one at the same offset.
    void Finish();

    const std::vector<FoundString>& Found() const { return found_; }
    // Every run found, kept or not.
    int64_t Total() const { return total_; }

private:
    struct Run {
        int64_t at = -1;
        int64_t chars = 0;
        std::string text;
    };
    struct Utf16Lane {
        Run run;
        bool haveLow = false;
        uint8_t low = 0;
    };
    // 16 bytes at once where the processor has the instructions: which are characters of the
    // code page, which are a UTF-16 character's low byte, which are zero, one bit each.
    struct Masks16 {
        unsigned characters = 0;
        unsigned utf16Lows = 0;
        unsigned zeros = 0;
    };
    static Masks16 MasksOf(const uint8_t* bytes);
    // The same for 64 bytes, which noise is crossed in: most of its runs are too short to tell.
    struct Masks64 {
        uint64_t characters = 0;
        uint64_t utf16Lows = 0;
        uint64_t zeros = 0;
    };
    void Chunk16(int64_t at, std::span<const uint8_t> bytes, const Masks16& masks);
    bool SkipUtf16Window(int64_t at, std::span<const uint8_t> bytes, const Masks64& masks);
    void AnsiWindow(int64_t at, std::span<const uint8_t> bytes, uint64_t characters);
    // Every run's work for the 16 bytes when it takes no look at each byte; false, having done
    // nothing, otherwise.
    bool QuickChunk(int64_t at, std::span<const uint8_t> bytes, const Masks16& masks);
    void AnsiChunk(int64_t at, std::span<const uint8_t> bytes, unsigned characters);
    // The UTF-16 lanes' work for bytes that hold no UTF-16 character (beginOne false); false,
    // having done nothing, when they may hold one.
    bool SkipUtf16(int64_t at, std::span<const uint8_t> bytes, bool beginOne);
    bool GoOnAnsi(std::span<const uint8_t> bytes, unsigned run);
    void AddAnsi(int64_t at, std::span<const uint8_t> bytes);
    void AddUtf16(Utf16Lane& lane, int parity, int64_t at, std::span<const uint8_t> bytes);
    void Utf16Unit(Utf16Lane& lane, int64_t at, uint8_t low, uint8_t high);
    // The first unit from from on (same parity) that is a character; past the last unit's start
    // when none is.
    static size_t NextUtf16Character(std::span<const uint8_t> bytes, size_t from);
    void End(Run& run, StringKind kind);
    // A run found: counted, and kept while fewer than the bound are.
    void Tell(int64_t at, int64_t chars, StringKind kind, std::string_view text);

    size_t fewest_;
    size_t kept_;
    Run ansi_;
    Utf16Lane lanes_[2];
    std::vector<FoundString> found_;
    int64_t total_ = 0;
};

// Whether byte is a character of a string in the code page: printable ASCII, tab, and the code
// page's letters (Š Œ Ž š œ ž Ÿ and À to ÿ but × and ÷).
bool IsStringCharacter(uint8_t byte);
