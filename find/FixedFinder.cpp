/*
 * Walks a document block by block for matches of one length, leaving the byte comparison to three
 * finder classes. Matches and Last trim each block with Candidates, pass it to FirstIn or LastIn,
 * and add the block's start to the span offset that comes back. At reads a single match's length
 * and puts it to FirstIn. The finders hold no search position; each walk keeps its progress in
 * locals.
 */
#include "find/FixedFinder.h"

#include "document/Document.h"
#include "find/PatternSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The bytes a block gives that a match starting in its own part may use: none past within's end.
std::span<const uint8_t> Candidates(const DocumentBlock& block, const ByteRange& within,
                                    int64_t length) {
    // With length 4, a block at 100 owning 50 bytes and within ending at 152, at most 52 bytes
    // stay, so the last start is 148.
    const int64_t usable = std::min<int64_t>({static_cast<int64_t>(block.bytes.size()),
                                              within.End() - block.at, block.own + length - 1});
    return block.bytes.first(static_cast<size_t>(std::max<int64_t>(usable, 0)));
}

class BytesFinder : public FixedFinder {
public:
    // The base is built first, so Size() is read before the pattern is moved away.
    explicit BytesFinder(BytePattern pattern)
        : FixedFinder(static_cast<int64_t>(pattern.Size())), pattern_(std::move(pattern)) {}

    std::optional<int64_t> FirstIn(std::span<const uint8_t> bytes, int64_t from) const override {
        return FindPatternForward(bytes, from, pattern_);
    }
    std::optional<int64_t> LastIn(std::span<const uint8_t> bytes, int64_t before) const override {
        return FindPatternBackward(bytes, before, pattern_);
    }

private:
    BytePattern pattern_;
};

// The first byte of every form of the first character is looked for first; the rest is compared
// only where one stands.
class FormsTextFinder : public FixedFinder {
public:
    explicit FormsTextFinder(std::vector<CharacterForms> characters, int64_t length)
        : FixedFinder(length), characters_(std::move(characters)) {
        // Needs at least one character and no empty form; the cast keeps bytes from 0x80 up from
        // giving a negative index where char is signed.
        for (const std::string& form : characters_.front())
            starts_[static_cast<uint8_t>(form.front())] = true;
    }

    std::optional<int64_t> FirstIn(std::span<const uint8_t> bytes, int64_t from) const override {
        // Negative when the span is shorter than a match, so the loop doesn't run.
        const int64_t last = static_cast<int64_t>(bytes.size()) - Length();
        for (int64_t at = std::max<int64_t>(from, 0); at <= last; ++at)
            if (starts_[bytes[static_cast<size_t>(at)]] && MatchesAt(bytes.data() + at))
                return at;
        return std::nullopt;
    }
    std::optional<int64_t> LastIn(std::span<const uint8_t> bytes, int64_t before) const override {
        // before itself is excluded and the match must still fit: 10 bytes, length 4 and before 9
        // give min(8, 6) = 6.
        const int64_t highest = std::min(before - 1, static_cast<int64_t>(bytes.size()) - Length());
        for (int64_t at = highest; at >= 0; --at)
            if (starts_[bytes[static_cast<size_t>(at)]] && MatchesAt(bytes.data() + at))
                return at;
        return std::nullopt;
    }

private:
    // Checks no bounds, so callers pass only starts with Length() bytes left. As a character's
    // forms share one length, the next character's place doesn't depend on which form matched.
    bool MatchesAt(const uint8_t* at) const {
        for (const CharacterForms& forms : characters_) {
            const auto same = [at](const std::string& form) {
                return std::memcmp(at, form.data(), form.size()) == 0;
            };
            if (std::none_of(forms.begin(), forms.end(), same))
                return false;
            at += forms.front().size();
        }
        return true;
    }

    std::vector<CharacterForms> characters_;
    std::array<bool, 256> starts_{};
};

class ToleranceFinder : public FixedFinder {
public:
    ToleranceFinder(int width, bool bigEndian, double target, double tolerance)
        : FixedFinder(width), bigEndian_(bigEndian), target_(target), tolerance_(tolerance) {}

    std::optional<int64_t> FirstIn(std::span<const uint8_t> bytes, int64_t from) const override {
        const int64_t last = static_cast<int64_t>(bytes.size()) - Length();
        for (int64_t at = std::max<int64_t>(from, 0); at <= last; ++at)
            if (Near(bytes.data() + at))
                return at;
        return std::nullopt;
    }
    std::optional<int64_t> LastIn(std::span<const uint8_t> bytes, int64_t before) const override {
        const int64_t highest = std::min(before - 1, static_cast<int64_t>(bytes.size()) - Length());
        for (int64_t at = highest; at >= 0; --at)
            if (Near(bytes.data() + at))
                return at;
        return std::nullopt;
    }

private:
    bool Near(const uint8_t* at) const {
        uint8_t ordered[8];
        const auto width = static_cast<size_t>(Length());
        // True when the stored order is the machine's own; a big-endian value on a little-endian
        // machine gets reversed.
        if (bigEndian_ == (std::endian::native == std::endian::big))
            std::memcpy(ordered, at, width);
        else
            std::reverse_copy(at, at + width, ordered);
        double value = 0;
        // Any width but 4 is read as 8 bytes, so width must be one of these two.
        if (width == 4) {
            float single = 0;
            std::memcpy(&single, ordered, 4);
            value = single;
        } else {
            std::memcpy(&value, ordered, 8);
        }
        // A NaN compares false and so never matches; with tolerance 0, a target of 0 takes both
        // 0.0 and -0.0.
        return std::fabs(value - target_) <= tolerance_;
    }

    bool bigEndian_;
    double target_;
    double tolerance_;
};

} // namespace

// Each block holds the candidates it owns and the bytes a match starting at the last of them
// reaches; the next match is looked for only past the end of the one before, block or not.
void FixedFinder::Matches(const Document& document, ByteRange within, int64_t from, int64_t step,
                          const Sink& sink, const Progress& keepGoing) const {
    const int64_t first = std::max(from, within.start);
    const ByteRange range = ByteRange{first, within.End() - first}.Within({0, document.Size()});
    if (range.Empty() || length_ > range.size)
        return;
    // Lowest document offset where a match may still start, kept across blocks because a match can
    // end in a later one.
    int64_t next = range.start;
    int64_t done = 0;
    document.Visit(range, length_ - 1, step, false, [&](const DocumentBlock& block) {
        const std::span<const uint8_t> bytes = Candidates(block, range, length_);
        // After a 4-byte match at 148, next is 152, so a block starting at 150 is searched from 2;
        // a next before the block gives 0.
        int64_t at = std::max<int64_t>(next - block.at, 0);
        while (const auto hit = FirstIn(bytes, at)) {
            if (!sink({block.at + *hit, length_}))
                return false;
            at = *hit + length_;
            next = block.at + at;
        }
        done += block.own;
        return done >= range.size || keepGoing(done);
    });
}

std::optional<Match> FixedFinder::Last(const Document& document, ByteRange within, int64_t before,
                                       int64_t step, const Progress& keepGoing) const {
    const ByteRange cut = within.Within({0, document.Size()});
    // Limits where a match starts, not where it ends: with before 50, a 4-byte match at 48 counts
    // if cut reaches 52.
    const ByteRange range{cut.start, std::clamp<int64_t>(before, cut.start, cut.End()) - cut.start};
    if (range.Empty())
        return std::nullopt;
    std::optional<Match> hit;
    int64_t done = 0;
    // Blocks are visited from the end backward, so the first hit is the highest and stops the
    // walk.
    document.Visit(range, length_ - 1, step, true, [&](const DocumentBlock& block) {
        if (const auto found = LastIn(Candidates(block, cut, length_), block.own)) {
            hit = Match{block.at + *found, length_};
            return false;
        }
        done += block.own;
        return done >= range.size || keepGoing(done);
    });
    return hit;
}

std::optional<Match> FixedFinder::At(const Document& document, ByteRange within, int64_t at) const {
    const ByteRange place = ByteRange{at, length_}.Within(within);
    // A place that within cuts short no longer has the full length, so no whole match fits.
    if (place.size != length_ || at < 0 || place.End() > document.Size())
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(length_));
    // The buffer holds exactly one match, so FirstIn gives 0 or nothing, and an empty optional
    // also differs from 0.
    if (document.Read(at, bytes) != bytes.size() || FirstIn(bytes, 0) != 0)
        return std::nullopt;
    return Match{at, length_};
}

std::unique_ptr<FixedFinder> PatternFinder(BytePattern pattern) {
    return std::make_unique<BytesFinder>(std::move(pattern));
}

std::unique_ptr<FixedFinder> FormsFinder(std::vector<CharacterForms> characters) {
    // Summed before characters is moved; each first form stands for its character's length, so
    // three characters of 2 bytes give 6.
    int64_t length = 0;
    for (const CharacterForms& forms : characters)
        length += static_cast<int64_t>(forms.front().size());
    return std::make_unique<FormsTextFinder>(std::move(characters), length);
}

std::unique_ptr<FixedFinder> FloatFinder(int width, bool bigEndian, double target,
                                         double tolerance) {
    return std::make_unique<ToleranceFinder>(width, bigEndian, target, tolerance);
}
