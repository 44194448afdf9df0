#include "editor/DocumentSave.h"

#include "document/Document.h"
#include "platform/Exceptions.h"

#include <cstdlib>
#include <cstring>
#include <memory>

// The safe save compares and writes the new contents where they lie. A document that is still
// one run of bytes in memory (a file as loaded) is handed over in place; an edited one is laid
// out in one buffer first.
std::string SaveDocument(const Document& document, const TFilePath& path,
                         const TSaveProgress& progress) {
    const int64_t size = document.Size();
    const uint8_t* whole = nullptr;
    int blocks = 0;
    document.Visit({0, size}, 0, size, false, [&](const DocumentBlock& block) {
        whole = block.bytes.data();
        return ++blocks < 2;
    });
    if (blocks == 1 && whole)
        return SaveFileSafely(path, whole, size, progress);
    std::unique_ptr<uint8_t, decltype(&std::free)> laid(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(size, 1)))),
        &std::free);
    if (!laid)
        throw EOutOfMemory();
    document.Visit({0, size}, 0, int64_t{1} << 24, false, [&](const DocumentBlock& block) {
        std::memcpy(laid.get() + block.at, block.bytes.data(), static_cast<size_t>(block.own));
        return true;
    });
    return SaveFileSafely(path, laid.get(), size, progress);
}
