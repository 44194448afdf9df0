/*
 * Finds regular expression matches in a document with PCRE2, holding only a moving buffer of it.
 * CompileRegex makes a PcreFinder, whose Matches, Last and At all go through Scan with different
 * flags. Scan matches in the buffer, has PCRE2 report a match that the buffer's end cuts off, and
 * then reads on before trying again. Offsets in the buffer are relative to bufferAt, those given
 * to the sink to the document. Matching errors leave as exceptions.
 */
#include "find/RegexFinder.h"

#include "document/Document.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// The bytes read at once: a step's worth, within these bounds.
constexpr int64_t kChunk = int64_t{1} << 20;
constexpr int64_t kLeast = 64;

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};

// What one scan holds for PCRE2: its match data, and a JIT stack larger than the default.
class MatchRun {
public:
    explicit MatchRun(const pcre2_code* code)
        : data_(pcre2_match_data_create_from_pattern(code, nullptr)),
          context_(pcre2_match_context_create(nullptr)),
          stack_(pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr)) {
        if (!data_ || !context_ || !stack_)
            throw std::bad_alloc();
        // The stack takes effect only through context_, which Run therefore passes along; it must
        // outlive the matching.
        pcre2_jit_stack_assign(context_, nullptr, stack_);
    }
    ~MatchRun() {
        pcre2_jit_stack_free(stack_);
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
    }
    MatchRun(const MatchRun&) = delete;
    MatchRun& operator=(const MatchRun&) = delete;

    // PCRE2_NOTEMPTY rules out empty matches, such as "a*" would give between other letters; a
    // scan that goes on from a match's end would stay in place on one.
    int Run(const pcre2_code* code, std::span<const uint8_t> subject, int64_t start,
            uint32_t options) {
        return pcre2_match(code, subject.data(), subject.size(), static_cast<PCRE2_SIZE>(start),
                           options | PCRE2_NOTEMPTY, data_, context_);
    }
    int64_t Start() const { return static_cast<int64_t>(pcre2_get_ovector_pointer(data_)[0]); }
    int64_t End() const { return static_cast<int64_t>(pcre2_get_ovector_pointer(data_)[1]); }

private:
    pcre2_match_data* data_;
    pcre2_match_context* context_;
    pcre2_jit_stack* stack_;
};

[[noreturn]] void Failed(int code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(code, message, sizeof message);
    throw std::runtime_error(std::string("the regular expression could not be matched: ") +
                             reinterpret_cast<const char*>(message));
}

class PcreFinder : public Finder {
public:
    explicit PcreFinder(pcre2_code* code) : code_(code) {
        uint32_t behind = 0;
        pcre2_pattern_info(code, PCRE2_INFO_MAXLOOKBEHIND, &behind);
        // One byte at least, so that a chunk that does not begin the range never passes for its
        // start ("^", "\A").
        behind_ = std::max<int64_t>(behind, 1);
    }

    void Matches(const Document& document, ByteRange within, int64_t from, int64_t step,
                 const Sink& sink, const Progress& keepGoing) const override {
        Scan(document, within, from, std::numeric_limits<int64_t>::max(), step, true, false, sink,
             keepGoing);
    }

    // Windows from before down: the highest start in the first window that holds one, each
    // start looked for one past the one before.
    std::optional<Match> Last(const Document& document, ByteRange within, int64_t before,
                              int64_t step, const Progress& keepGoing) const override {
        const ByteRange cut = within.Within({0, document.Size()});
        const int64_t window = std::clamp<int64_t>(step, kLeast, 16 * kChunk);
        int64_t done = 0;
        // From 250 down to 0 in windows of 100, the scans cover 150 to 249, 50 to 149 and 0 to 49,
        // and keepGoing hears 100 and 200.
        for (int64_t top = std::clamp(before, cut.start, cut.End()); top > cut.start;) {
            const int64_t low = std::max(cut.start, top - window);
            std::optional<Match> last;
            // Not apart, so starts inside a match count: "aa+" in "aaaa" gives 0, 1 and 2, and 2
            // is kept.
            Scan(
                document, cut, low, top, window, false, false,
                [&](const Match& match) {
                    // Scan lets a whole match at or past startsBefore through, so it is cut off
                    // here.
                    if (match.at >= top)
                        return false;
                    last = match;
                    return true;
                },
                [](int64_t) { return true; });
            if (last)
                return last;
            done += top - low;
            top = low;
            if (top > cut.start && !keepGoing(done))
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<Match> At(const Document& document, ByteRange within, int64_t at) const override {
        // Scan would raise an at below the range to the range's start and report a match there, so
        // it is refused first.
        if (!within.Within({0, document.Size()}).Contains(at))
            return std::nullopt;
        std::optional<Match> found;
        Scan(
            document, within, at, at + 1, kChunk, false, true,
            [&found](const Match& match) {
                found = match;
                return false;
            },
            [](int64_t) { return true; });
        return found;
    }

private:
    // The matches from from on, in order: past the end of the one before (apart), or from one
    // past its start; anchored, only one at from. The scan ends once no match can start before
    // startsBefore, though a match may run on past it.
    void Scan(const Document& document, ByteRange within, int64_t from, int64_t startsBefore,
              int64_t step, bool apart, bool anchored, const Sink& sink,
              const Progress& keepGoing) const {
        const ByteRange range = within.Within({0, document.Size()});
        int64_t at = std::max(from, range.start);
        if (at >= range.End())
            return;
        MatchRun run(code_.get());
        std::vector<uint8_t> buffer;
        // With a lookbehind of 3 and at 1000, the buffer begins at 997 and matching starts at its
        // offset 3; bytes before the range are left out, even for a lookbehind.
        int64_t bufferAt = std::max(range.start, at - behind_);
        const int64_t chunk = std::clamp<int64_t>(step, kLeast, kChunk);
        const int64_t started = at;
        int64_t told = 0;
        // Drops what lies before keepFrom and appends up to chunk bytes. keepFrom must lie within
        // the buffer: 64 bytes held from 0 on, with keepFrom 63 and a chunk of 64, become 65 bytes
        // from 63 on.
        const auto fill = [&](int64_t keepFrom) {
            const int64_t dropped = keepFrom - bufferAt;
            buffer.erase(buffer.begin(), buffer.begin() + dropped);
            bufferAt = keepFrom;
            const int64_t end = bufferAt + static_cast<int64_t>(buffer.size());
            const int64_t more = std::min(chunk, range.End() - end);
            buffer.resize(buffer.size() + static_cast<size_t>(more));
            document.Read(end, std::span(buffer).last(static_cast<size_t>(more)));
        };
        fill(bufferAt);
        while (true) {
            const int64_t bufferEnd = bufferAt + static_cast<int64_t>(buffer.size());
            const bool last = bufferEnd >= range.End();
            const uint32_t options = anchored ? PCRE2_ANCHORED : 0;
            // Without the partial option, "ab+" at the buffer's end would be taken as "abb" though
            // more b's may follow. In the last buffer the range's end is the real end, so the
            // option is left off.
            int rc = run.Run(code_.get(), buffer, at - bufferAt,
                             options | (last ? 0 : PCRE2_PARTIAL_HARD));
            if (rc == PCRE2_ERROR_PARTIAL) {
                const int64_t start = bufferAt + run.Start();
                if (start >= startsBefore)
                    return;
                // A growing partial match keeps its bytes in the buffer, so this bound limits the
                // memory held.
                if (bufferEnd - start < kLongestRegexMatch) {
                    at = start;
                    if (!Told(at, started, step, told, keepGoing))
                        return;
                    fill(std::max(bufferAt, at - behind_));
                    continue;
                }
                // As long a match as is held at once: what is held is taken as all there is.
                rc = run.Run(code_.get(), buffer, at - bufferAt, options);
            }
            if (rc >= 0) {
                if (!sink({bufferAt + run.Start(), run.End() - run.Start()}) || anchored)
                    return;
                at = apart ? bufferAt + run.End() : bufferAt + run.Start() + 1;
                if (at >= range.End())
                    return;
                // What is left of the buffer is matched before more is read, so keepGoing is asked
                // only ahead of a read.
                if (at < bufferEnd)
                    continue;
            } else if (rc == PCRE2_ERROR_NOMATCH) {
                if (last || anchored)
                    return;
                // With the partial option on, no match also means that nothing starting in the
                // buffer could run past its end.
                at = bufferEnd;
                if (at >= startsBefore)
                    return;
            } else {
                Failed(rc);
            }
            if (!Told(at, started, step, told, keepGoing))
                return;
            fill(std::max(bufferAt, at - behind_));
        }
    }

    // keepGoing hears of every step's worth of bytes passed.
    static bool Told(int64_t at, int64_t started, int64_t step, int64_t& told,
                     const Progress& keepGoing) {
        // With a step of 100, a move to 250 calls keepGoing once, with 250; the next call comes at
        // 350 or later.
        if (at - started - told < step)
            return true;
        told = at - started;
        return keepGoing(told);
    }

    std::unique_ptr<pcre2_code, CodeFree> code_;
    int64_t behind_ = 1;
};

} // namespace

RegexCompiling CompileRegex(std::string_view pattern, bool caseless) {
    int error = 0;
    PCRE2_SIZE where = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                      PCRE2_DOTALL | (caseless ? PCRE2_CASELESS : 0), &error, &where, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        // PCRE2's offset counts from 0, so an error at offset 3 is told as position 4.
        return {nullptr, std::string(reinterpret_cast<const char*>(message)) + " at position " +
                             std::to_string(where + 1)};
    }
    // Scan matches with and without the partial option, so both modes are compiled; should this
    // fail, pcre2_match falls back on its interpreter.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
    return {std::make_shared<PcreFinder>(code), {}};
}
