// A file opened for loading: opened without waiting for a writer or taking a terminal, refused
// unless it is a regular file, and its size taken once, so that what is loaded is the file as it
// stood at that moment, however it grows or shrinks meanwhile.
#pragma once

#include "document/FileIdentity.h"
#include "storage/FileDescriptor.h"
#include "storage/FilePath.h"

#include <cstdint>

class TLoadableFile {
public:
    // Raises EFOpenError naming the path when it is missing, unreadable or not a regular file (a
    // folder, a FIFO, a socket, a device); such a file is not even opened.
    explicit TLoadableFile(const TFilePath& path);

    // The size taken at the opening. A kernel file (in /proc) reports 0 and is read to its end.
    int64_t Size() const { return size_; }
    int Handle() const { return file_.Get(); }
    // The file as it stood when it was opened, from the descriptor opened.
    const FileIdentity& Identity() const { return identity_; }
    // The open file as it stands now; unknown when it cannot be looked at.
    FileIdentity IdentityNow() const;

    // Reads up to count bytes on from the last read; fewer only at the end of the file. Raises
    // EReadError.
    int64_t Read(uint8_t* into, int64_t count);
    // After a read that ended before Size(): raises EFChangedError when the file has been cut
    // meanwhile. A file whose size is only an upper bound (the kernel's attribute files) keeps it.
    void RefuseIfShrunk() const;
    // After the whole file was read: raises EFChangedError when another program wrote to it, cut
    // it or grew it since it was opened, so that what was read may be a mix of two versions. A
    // file replaced by another one (a rename over its name) is no change: its bytes stay whole.
    void RefuseIfChanged() const;

private:
    TFilePath path_;
    TFileDescriptor file_;
    // The kernel's notices of writes to the open file: any write, even one within the same tick
    // of the clock that stamps the file's modification time.
    TFileDescriptor writes_;
    int64_t size_ = 0;
    int64_t modifiedNs_ = 0;
    FileIdentity identity_;
};

// The bytes of a file that reports no size (a kernel file), read in growing pieces to its end
// within a bound that no such file reaches, so that nothing endless is read until memory runs
// out: a buffer to free with std::free, the bytes read and the room it has. Raises EReadError
// past the bound, or EOutOfMemory.
struct TUnsizedBytes {
    uint8_t* bytes = nullptr;
    int64_t size = 0;
    int64_t capacity = 0;
};
TUnsizedBytes ReadUnsized(TLoadableFile& file);
