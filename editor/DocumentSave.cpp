#include "editor/DocumentSave.h"

#include "document/Document.h"
#include "platform/Exceptions.h"

// A document that is still one run of bytes in memory (a file as loaded) is handed over in place;
// an edited one is read piece by piece as the save writes it.
std::string SaveDocument(const Document& document, const TFilePath& path,
                         const TSaveProgress& progress) {
    TSaveSource contents;
    contents.count = document.Size();
    int blocks = 0;
    document.Visit({0, contents.count}, 0, contents.count, false, [&](const DocumentBlock& block) {
        contents.whole = block.bytes.data();
        return ++blocks < 2;
    });
    if (blocks != 1)
        contents.whole = nullptr;
    contents.read = [&document](int64_t at, uint8_t* into, int64_t length) {
        if (document.Read(at, {into, static_cast<size_t>(length)}) != static_cast<size_t>(length))
            throw EWriteError();
    };
    return SaveFileSafely(path, contents, progress);
}
