#include "tests/support/GatedReader.h"

#include "platform/Exceptions.h"

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class GatedReader : public TFileSource {
public:
    GatedReader(ReaderControl& control, int fd, int64_t size)
        : control_(control), fd_(fd), size_(size) {}
    ~GatedReader() override { ::close(fd_); }
    GatedReader(const GatedReader&) = delete;
    GatedReader& operator=(const GatedReader&) = delete;

    int64_t Size() const override { return size_; }
    int64_t ReadAt(int64_t offset, uint8_t* into, int64_t count) override {
        control_.BeforeRead(offset, count);
        const ssize_t n = ::pread(fd_, into, static_cast<size_t>(count), offset);
        if (n < 0)
            throw EReadError();
        control_.Served(n);
        return n;
    }

private:
    ReaderControl& control_;
    int fd_;
    int64_t size_;
};

} // namespace

ReaderControl::ReaderControl() : saved_(BackgroundLimits()) {
    BackgroundLimits() = TBackgroundLimits{0, kChunk, 0, 0, 7};
    SetFileSourceOpener([this](const TFilePath& path) -> std::unique_ptr<TFileSource> {
        const int fd = ::open(path.Native().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            if (fd >= 0)
                ::close(fd);
            throw EFOpenError(path.Display());
        }
        return std::make_unique<GatedReader>(*this, fd, info.st_size > 0 ? info.st_size : -1);
    });
}

ReaderControl::~ReaderControl() {
    OpenGate();
    SetFileSourceOpener(nullptr);
    BackgroundLimits() = saved_;
}

void ReaderControl::GateAt(int64_t offset) {
    const std::lock_guard lock(mutex_);
    gateAt_ = offset;
    gateOpen_ = false;
    atGate_ = false;
}

bool ReaderControl::WaitAtGate() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return atGate_; });
}

void ReaderControl::OpenGate() {
    const std::lock_guard lock(mutex_);
    gateOpen_ = true;
    gateAt_ = -1;
    changed_.notify_all();
}

void ReaderControl::BeforeRead(int64_t offset, int64_t count) {
    {
        std::unique_lock lock(mutex_);
        if (gateAt_ >= offset && gateAt_ < offset + count && !gateOpen_) {
            atGate_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return gateOpen_; });
        }
    }
    const int64_t failAt = failAt_;
    if (failAt >= 0 && offset + count > failAt)
        throw EReadError();
}
