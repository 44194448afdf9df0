#include "editor/EditedFile.h"

#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "platform/FileWatch.h"
#include "platform/ReleaseBehind.h"

namespace {
int64_t NextSerial() {
    static int64_t serial = 0;
    return ++serial;
}

// The image is a piece table over the bytes read from the file, which stay as they were read.
std::shared_ptr<Document> DocumentOf(std::shared_ptr<MemorySource> bytes) {
    if (!bytes)
        bytes = std::make_shared<MemorySource>(0);
    return std::make_shared<PieceTable>(std::shared_ptr<const ByteSource>(std::move(bytes)));
}
} // namespace

EditedFile::EditedFile(std::shared_ptr<MemorySource> bytes)
    : FileImage(DocumentOf(bytes)), loaded(std::move(bytes)), watch(std::make_unique<TFileWatch>()),
      serial(NextSerial()) {}

EditedFile::~EditedFile() = default;

void ReleaseBehind(std::unique_ptr<EditedFile> file) {
    if (!file)
        return;
    uint8_t* memory = file->loaded ? file->loaded->Bytes() : nullptr;
    const int64_t size = file->loaded ? file->loaded->Size() : 0;
    // The file's own references go with it; the one handed over is then the buffer's last.
    std::shared_ptr<MemorySource> bytes = std::move(file->loaded);
    file.reset();
    ReleaseBehind(std::shared_ptr<void>(std::move(bytes)), memory, size);
}
