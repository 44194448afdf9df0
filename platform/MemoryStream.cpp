#include "platform/MemoryStream.h"

#include "platform/Exceptions.h"
#include "platform/qt/QtFilePath.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads until count bytes or the end of the file; returns the count read, or -1 on an error.
int64_t ReadFully(int fd, uint8_t* into, int64_t count) {
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, into + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

// Gives the temporary file of a save the owner and the permission bits of the target it
// replaces. Qt's own copy folds the caller's access into the owner's bits (as root any execute
// bit becomes the owner's), so the bits are copied from the target itself. Only the administrator
// may give a file away; anyone else keeps at least the target's group when they belong to it.
void KeepTargetOwnerAndMode(const QByteArray& target, int temporary) {
    struct stat info {};
    if (::stat(target.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (::fchown(temporary, info.st_uid, info.st_gid) != 0)
        (void)::fchown(temporary, static_cast<uid_t>(-1), info.st_gid);
    (void)::fchmod(temporary, info.st_mode & 0777);
}

} // namespace

void TMemoryStream::FreeDeleter::operator()(uint8_t* p) const {
    std::free(p);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    if (count <= 0 || position_ >= size_)
        return 0;
    const int64_t n = std::min(count, size_ - position_);
    std::memcpy(buffer, data_.get() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    // No stream can reach past the largest offset; refuse before the end overflows.
    if (count > std::numeric_limits<int64_t>::max() - position_)
        throw EOutOfMemory();
    const int64_t end = position_ + count;
    if (end > size_)
        SetSize(end);
    std::memcpy(data_.get() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::Clear() {
    data_.reset();
    size_ = capacity_ = position_ = 0;
}

void TMemoryStream::SetSize(int64_t size) {
    size = std::max<int64_t>(size, 0);
    if (size > capacity_)
        Reserve(std::max(size, capacity_ + capacity_ / 2));
    if (size > size_)
        std::memset(data_.get() + size_, 0, static_cast<size_t>(size - size_));
    size_ = size;
}

void TMemoryStream::Reserve(int64_t capacity) {
    void* grown = std::realloc(data_.get(), static_cast<size_t>(capacity));
    if (!grown)
        throw EOutOfMemory();
    (void)data_.release();
    data_.reset(static_cast<uint8_t*>(grown));
    capacity_ = capacity;
}

void TMemoryStream::Adopt(Buffer data, int64_t size, int64_t capacity) {
    data_ = std::move(data);
    size_ = size;
    capacity_ = capacity;
}

uint8_t* TMemoryStream::Allocate(int64_t size) {
    size = std::max<int64_t>(size, 0);
    Buffer buffer(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max<int64_t>(size, 1)))));
    if (!buffer)
        throw EOutOfMemory();
    Adopt(std::move(buffer), size, size);
    return data_.get();
}

void TMemoryStream::LoadFromFile(const TFilePath& path) {
    FileDescriptor file{::open(path.Native().c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || S_ISDIR(info.st_mode))
        throw EFOpenError(path.Display());

    // A regular file is read with one read into a buffer of its size; files that report no size
    // (pipes, kernel files) are read in growing chunks until their end.
    int64_t capacity = S_ISREG(info.st_mode) && info.st_size > 0 ? info.st_size : 64 * 1024;
    Buffer buffer(static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity))));
    if (!buffer)
        throw EOutOfMemory();
    int64_t size = 0;
    for (;;) {
        const int64_t n = ReadFully(file.fd, buffer.get() + size, capacity - size);
        if (n < 0)
            throw EReadError();
        size += n;
        if (size < capacity || (S_ISREG(info.st_mode) && info.st_size > 0))
            break;
        void* grown = std::realloc(buffer.get(), static_cast<size_t>(capacity * 2));
        if (!grown)
            throw EOutOfMemory();
        (void)buffer.release();
        buffer.reset(static_cast<uint8_t*>(grown));
        capacity *= 2;
    }
    Adopt(std::move(buffer), size, capacity);
}

// Large enough that the writes cost nothing over one, small enough for a lively progress bar.
constexpr int64_t kWriteStep = int64_t{16} << 20;

void TMemoryStream::SaveToFile(const TFilePath& path,
                               const std::function<void(int64_t done)>& progress) const {
    QSaveFile file(FilePathToQString(path));
    // The image goes out in large writes of its own; Qt's buffer would only add a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw EFCreateError(path.Display());
    KeepTargetOwnerAndMode(QFile::encodeName(file.fileName()), file.handle());
    int64_t done = 0;
    while (done < size_) {
        const int64_t step = progress ? std::min(kWriteStep, size_ - done) : size_ - done;
        const qint64 n = file.write(reinterpret_cast<const char*>(data_.get()) + done, step);
        if (n <= 0) {
            file.cancelWriting();
            throw EWriteError();
        }
        done += n;
        if (progress) {
            try {
                progress(done);
            } catch (...) {
                file.cancelWriting();
                throw;
            }
        }
    }
    if (!file.commit())
        throw EWriteError();
}
