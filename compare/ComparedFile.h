// A file opened to be compared: refused as File > Open refuses one (missing, unreadable, a
// folder, a FIFO, a device), then read on demand through a source whose identity is checked
// around every read, so that a file written meanwhile ends the comparison with a read error.
#pragma once

#include "storage/FilePath.h"

#include <cstdint>
#include <memory>

class Document;
class FileBlockSource;

struct ComparedFile {
    std::shared_ptr<const FileBlockSource> source;
    std::unique_ptr<Document> document;
    // The file opened, by the device and inode it lies on.
    uint64_t device = 0;
    uint64_t inode = 0;

    ComparedFile();
    ~ComparedFile();
    ComparedFile(ComparedFile&&) noexcept;
    ComparedFile& operator=(ComparedFile&&) noexcept;
};

// Raises EFOpenError with the Open's message and reason.
ComparedFile OpenComparedFile(const TFilePath& path);

// Whether path names the very file opened (another name for it included); false when it names
// none.
bool NamesFile(const TFilePath& path, const ComparedFile& file);
