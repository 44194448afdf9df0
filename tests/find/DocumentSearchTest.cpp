// A search of a document finds what the same search of its bytes laid out flat finds, whatever its
// pieces and whatever the step: a hit across two pieces, or across two steps, included.
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "find/NeedleSearch.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<uint8_t> Flat(const Document& document) {
    std::vector<uint8_t> bytes(static_cast<size_t>(document.Size()));
    (void)document.Read(0, bytes);
    return bytes;
}

} // namespace

// No expected offsets are written down: the same needle runs over the edited document and over a
// flat copy of its bytes, and the two answers must be equal.
TEST(DocumentSearch, FindsWhatAFlatSearchFindsOverManyPieces) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        std::mt19937 random(seed);
        // Draws from 0 to below - 1, so below must be at least 1.
        const auto draw = [&](int64_t below) {
            return std::uniform_int_distribution<int64_t>(0, below - 1)(random);
        };
        std::vector<uint8_t> source(2000);
        for (uint8_t& byte : source)
            byte = static_cast<uint8_t>('a' + draw(3));
        PieceTable document(std::make_shared<MemorySource>(source));
        for (int edit = 0; edit < 200; ++edit) {
            // An edit removes at most 3 bytes, so 200 edits take at most 600 of the 2000 and the
            // document cannot run empty, which this draw relies on.
            const int64_t at = draw(document.Size());
            // Near the end fewer bytes are left than the draw may ask for: at the last byte only
            // one can go.
            const int64_t removed = std::min<int64_t>(draw(4), document.Size() - at);
            std::vector<uint8_t> inserted(static_cast<size_t>(draw(4)));
            for (uint8_t& byte : inserted)
                byte = static_cast<uint8_t>('a' + draw(3));
            document.Replace({at, removed}, inserted);
        }
        const std::vector<uint8_t> flat = Flat(document);
        for (int search = 0; search < 200; ++search) {
            const auto length = static_cast<size_t>(1 + draw(6));
            const auto from = static_cast<size_t>(draw(static_cast<int64_t>(flat.size() - length)));
            const std::string text(flat.begin() + static_cast<long>(from),
                                   flat.begin() + static_cast<long>(from + length));
            const NeedleKind kind = draw(2) ? NeedleKind::Text : NeedleKind::Bytes;
            // The start runs from -5 to 4 past the size, so starts outside the document are
            // covered both ways.
            const NeedleSearch needle{kind, PatternOfBytes(text), draw(2) == 0,
                                      draw(static_cast<int64_t>(flat.size()) + 10) - 5};
            // Steps of 1 to 300 against needles of 1 to 6 bytes include steps shorter than the
            // needle.
            const int64_t step = 1 + draw(300);
            const auto always = [](int64_t) { return true; };
            ASSERT_EQ(needle.Run(document, step, always), needle.Run(flat, step, always))
                << "seed " << seed << " search " << search << " '" << text << "' from "
                << needle.from << (needle.forward ? " forward" : " backward") << " step " << step;
        }
    }
}
