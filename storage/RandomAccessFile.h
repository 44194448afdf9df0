// A file opened for reading at any offset, from any thread, after the checks of opening a file
// for loading (TLoadableFile's), with its size taken once.
#pragma once

#include "document/FileIdentity.h"
#include "storage/FilePath.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class TRandomAccessFile {
public:
    virtual ~TRandomAccessFile() = default;
    // The size taken when the file was opened; -1 when the file tells none (pipes, kernel files),
    // which are read to their end instead.
    virtual int64_t Size() const = 0;
    // Reads up to count bytes at offset into into; fewer only at the end of the file. Raises
    // EReadError. Safe to call from two threads at once on different ranges.
    virtual int64_t ReadAt(int64_t offset, uint8_t* into, int64_t count) = 0;
    // After every byte was read: raises EFChangedError when the file changed meanwhile, so that
    // the bytes read may be a mix of two versions of it.
    virtual void RefuseIfChanged() {}
    // The file as it stood when it was opened, and as it stands now, from the descriptor opened;
    // none from a reader that does not tell.
    virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
    virtual std::optional<FileIdentity> IdentityNow() const { return std::nullopt; }
    // The descriptor of the open file, for a source that goes on reading it; -1 for none. It
    // stays the reader's.
    virtual int Descriptor() const { return -1; }
};

// Opens path for reading; raises EFOpenError when it is missing, unreadable or not a regular
// file. A test's stand-in, when one is set, opens it instead.
std::unique_ptr<TRandomAccessFile> OpenRandomAccess(const TFilePath& path);
// The file on disk itself, whatever stand-in is set.
std::unique_ptr<TRandomAccessFile> OpenFileOnDisk(const TFilePath& path);

// Lets a test stand its own reader in for OpenRandomAccess's until it is reset with nullptr.
using TRandomAccessOpener =
    std::function<std::unique_ptr<TRandomAccessFile>(const TFilePath& path)>;
void SetRandomAccessOpener(TRandomAccessOpener opener);
