// What Find Next and Find Previous continue with: the text that Search looked for last or the
// byte pattern of Find Bytes, whichever was used last, and where it was last found.
#pragma once

#include "find/BytePattern.h"
#include "find/NeedleSearch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class LastSearch {
public:
    // Search looked for text (trimmed as it searches) and found it at hit, or not.
    void SearchedText(const std::string& text, std::optional<int64_t> hit);
    // Find Bytes looked for pattern and found it at hit, or not.
    void SearchedPattern(const BytePattern& pattern, std::optional<int64_t> hit);
    // Find and Replace looked with finder in within and found a match at hit, or not.
    void SearchedWith(std::shared_ptr<const Finder> finder, ByteRange within,
                      std::optional<int64_t> hit);
    // Another image is shown: no hit of the old one counts.
    void ForgetHit() { hit_.reset(); }
    // Where the last hit stands, after a change that moved it.
    std::optional<int64_t> Hit() const { return hit_; }
    void MoveHit(std::optional<int64_t> hit) { hit_ = hit; }

    bool Any() const { return kind_ != Kind::None; }
    // Whether the search that goes on is finder's.
    bool GoesOnWith(const Finder* finder) const {
        return kind_ == Kind::Finder && finder_.get() == finder;
    }

    // The search that goes on: forward, for the next place after the last hit, or at or after
    // cursor when there has been none; backward, for the nearest place before the last hit, or
    // before cursor. The text is found as Search finds it (whole, 255 bytes at most, no zero
    // byte). It runs wherever the caller likes; Found then takes its hit as the last one.
    NeedleSearch Continued(bool forward, int64_t cursor) const;
    std::optional<int64_t> Found(std::optional<int64_t> hit);

private:
    enum class Kind { None, Text, Pattern, Finder };
    // A miss of the same needle keeps its last hit, so that going on does not find it again.
    void Searched(Kind kind, const BytePattern& needle, std::optional<int64_t> hit);

    Kind kind_ = Kind::None;
    BytePattern needle_;
    std::shared_ptr<const Finder> finder_;
    ByteRange within_;
    std::optional<int64_t> hit_;
};
