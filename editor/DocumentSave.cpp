#include "editor/DocumentSave.h"

#include "document/Document.h"

#include <cstring>
#include <vector>

namespace {
// Large blocks go to the file as they lie; small ones (the pieces of many scattered edits) are
// gathered first, so a save costs about as many writes as a contiguous image's.
constexpr int64_t kGathered = int64_t{1} << 20;
} // namespace

void SaveDocument(const Document& document, const TFilePath& path, const TSaveProgress& progress) {
    const int64_t size = document.Size();
    const auto blocks = [&document, size](const TSaveContents::TWrite& write) {
        std::vector<uint8_t> gathered;
        bool written = true;
        const auto flush = [&] {
            if (!gathered.empty())
                written = written && write(gathered.data(), static_cast<int64_t>(gathered.size()));
            gathered.clear();
            return written;
        };
        document.Visit({0, size}, 0, kGathered, false, [&](const DocumentBlock& block) {
            const uint8_t* bytes = block.bytes.data();
            if (block.own >= kGathered / 2)
                return flush() && (written = write(bytes, block.own));
            if (static_cast<int64_t>(gathered.size()) + block.own > kGathered && !flush())
                return false;
            gathered.insert(gathered.end(), bytes, bytes + block.own);
            return true;
        });
        return flush();
    };
    SaveFileSafely(path, {size, blocks}, progress);
}
