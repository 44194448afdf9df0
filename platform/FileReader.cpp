#include "platform/FileReader.h"

#include "platform/Exceptions.h"

#include <fcntl.h>
#include <sys/stat.h>

TFileReader::TFileReader(const TFilePath& path) : path_(path) {
    // Opening a FIFO waits for a writer, and opening some devices acts on them, so what is not a
    // regular file is refused before it is opened; the check after opening closes the race.
    struct stat info {};
    if (::stat(path.Native().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw EFOpenError(path.Display());
    file_.Reset(::open(path.Native().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file_.Valid() || ::fstat(file_.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw EFOpenError(path.Display());
    size_ = info.st_size;
}

int64_t TFileReader::Read(uint8_t* into, int64_t count) {
    const int64_t n = ReadFully(file_.Get(), into, count);
    if (n < 0)
        throw EReadError();
    return n;
}

void TFileReader::RefuseIfShrunk() const {
    struct stat info {};
    if (::fstat(file_.Get(), &info) != 0 || info.st_size < size_)
        throw EFChangedError(path_.Display());
}
