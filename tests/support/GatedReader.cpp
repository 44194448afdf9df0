/*
 * Puts a steered reader before each file opened through the installed opener. Every read passes
 * BeforeRead, where it may wait or fail, then goes to the real file and is counted. The test's
 * thread and the reading thread meet through mutex_ and changed_.
 */
#include "tests/support/GatedReader.h"

#include "storage/Exceptions.h"

#include <chrono>

namespace {

// The file on disk, read through the control's gate and failure.
class GatedReader : public TRandomAccessFile {
public:
    GatedReader(ReaderControl& control, std::unique_ptr<TRandomAccessFile> file)
        : control_(control), file_(std::move(file)) {}

    int64_t Size() const override { return file_->Size(); }
    int64_t ReadAt(int64_t offset, uint8_t* into, int64_t count) override {
        control_.BeforeRead(offset, count);
        const int64_t n = file_->ReadAt(offset, into, count);
        control_.Served(n);
        return n;
    }
    void RefuseIfChanged() override { file_->RefuseIfChanged(); }

private:
    ReaderControl& control_;
    std::unique_ptr<TRandomAccessFile> file_;
};

} // namespace

// The old limits are saved before they are replaced. The opener and its readers keep a reference
// to this control, so it must outlive them.
ReaderControl::ReaderControl() : saved_(BackgroundLimits()) {
    BackgroundLimits() = TBackgroundLimits{0, kChunk, 0, 0, 7};
    SetRandomAccessOpener([this](const TFilePath& path) -> std::unique_ptr<TRandomAccessFile> {
        return std::make_unique<GatedReader>(*this, OpenFileOnDisk(path));
    });
}

ReaderControl::~ReaderControl() {
    // Frees a read still waiting before the opener and the limits are put back.
    OpenGate();
    SetRandomAccessOpener(nullptr);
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
    // The predicate also catches a read that reached the gate before this call.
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
        // With the gate at 8192, a read of 4096 bytes at 8192 waits, while one at 4096 ends at
        // 8191 and passes.
        if (gateAt_ >= offset && gateAt_ < offset + count && !gateOpen_) {
            atGate_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return gateOpen_; });
        }
    }
    // Looked up after the gate, so a failure set while a read waits still hits it. With 5000, a
    // read of 4096 bytes at 0 passes and one at 4096 throws.
    const int64_t failAt = failAt_;
    if (failAt >= 0 && offset + count > failAt)
        throw EReadError();
}
