// The finders whose matches all have one length: byte patterns (text in an encoding, hex with
// wildcards, an integer's bytes), text that may differ in case, and a float within a tolerance.
// Each only says where it matches in a span; the document's blocks are walked here for all.
#pragma once

#include "find/BytePattern.h"
#include "find/Finder.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class FixedFinder : public Finder {
public:
    explicit FixedFinder(int64_t length) : length_(length) {}
    int64_t Length() const { return length_; }

    // The lowest offset at or after from at which a match lies whole in bytes.
    virtual std::optional<int64_t> FirstIn(std::span<const uint8_t> bytes, int64_t from) const = 0;
    // The highest offset below before at which a match lies whole in bytes.
    virtual std::optional<int64_t> LastIn(std::span<const uint8_t> bytes, int64_t before) const = 0;

    void Matches(const Document& document, ByteRange within, int64_t from, int64_t step,
                 const Sink& sink, const Progress& keepGoing) const override;
    std::optional<Match> Last(const Document& document, ByteRange within, int64_t before,
                              int64_t step, const Progress& keepGoing) const override;
    std::optional<Match> At(const Document& document, ByteRange within, int64_t at) const override;

private:
    int64_t length_;
};

// Bytes, "??" places taking any byte.
std::unique_ptr<FixedFinder> PatternFinder(BytePattern pattern);

// One place of a text that may differ in case: the byte forms the character may take, all of
// one length.
using CharacterForms = std::vector<std::string>;
// Text made of characters, each found in any of its forms.
std::unique_ptr<FixedFinder> FormsFinder(std::vector<CharacterForms> characters);

// A float of width 4 or 8 bytes whose value lies within tolerance of target (NaN never does).
std::unique_ptr<FixedFinder> FloatFinder(int width, bool bigEndian, double target,
                                         double tolerance);
