/*
 * Opens a path as a read-only source that owns its descriptor and reads at given offsets, unless
 * an opener set beforehand takes over each open.
 */
#include "platform/FileSource.h"

#include "platform/Exceptions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DescriptorReader : public TFileSource {
public:
    DescriptorReader(int fd, int64_t size) : fd_(fd), size_(size) {}
    ~DescriptorReader() override { ::close(fd_); }
    DescriptorReader(const DescriptorReader&) = delete;
    DescriptorReader& operator=(const DescriptorReader&) = delete;

    int64_t Size() const override { return size_; }

    int64_t ReadAt(int64_t offset, uint8_t* into, int64_t count) override {
        int64_t done = 0;
        // pread may deliver less than asked: with 60 of 100 bytes read, the next call asks for 40
        // at offset + 60. Only the end of the file makes the result fall short of count.
        while (done < count) {
            const ssize_t n = ::pread(fd_, into + done, static_cast<size_t>(count - done),
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw EReadError();
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

private:
    int fd_;
    int64_t size_;
};

TFileSourceOpener& StandIn() {
    static TFileSourceOpener opener;
    return opener;
}

} // namespace

std::unique_ptr<TFileSource> OpenFileSource(const TFilePath& path) {
    if (StandIn())
        return StandIn()(path);
    const int fd = ::open(path.Native().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // A directory opens read-only without error, so it is refused here; no reader owns the
    // descriptor yet.
    if (fd < 0 || ::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        throw EFOpenError(path.Display());
    }
    // -1 marks an unknown size: pipes have none, and files under /proc report 0 yet hold data.
    const bool sized = S_ISREG(info.st_mode) && info.st_size > 0;
    return std::make_unique<DescriptorReader>(fd, sized ? info.st_size : -1);
}

void SetFileSourceOpener(TFileSourceOpener opener) {
    StandIn() = std::move(opener);
}
