#include "editor/EditedFile.h"

#include "document/ContiguousDocument.h"
#include "document/MemorySource.h"
#include "platform/FileWatch.h"
#include "platform/ReleaseBehind.h"

namespace {
int64_t NextSerial() {
    static int64_t serial = 0;
    return ++serial;
}

std::shared_ptr<Document> DocumentOf(const std::shared_ptr<MemorySource>& bytes) {
    if (!bytes)
        return std::make_shared<ContiguousDocument>();
    return std::make_shared<ContiguousDocument>(std::shared_ptr<const ByteSource>(bytes));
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
