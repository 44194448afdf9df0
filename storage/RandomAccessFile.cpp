#include "storage/RandomAccessFile.h"

#include "storage/Exceptions.h"
#include "storage/LoadableFile.h"

#include <cerrno>
#include <unistd.h>

namespace {

// The open checks' own reader keeps the file; its descriptor is read at offsets.
class CheckedRandomAccess : public TRandomAccessFile {
public:
    explicit CheckedRandomAccess(const TFilePath& path) : file_(path) {}

    // A size of 0 is told as -1 too, so an empty file counts as one of unknown size.
    int64_t Size() const override { return file_.Size() > 0 ? file_.Size() : -1; }

    // A read that ends before the size taken at the opening raises EFChangedError when the file
    // has been cut meanwhile.
    int64_t ReadAt(int64_t offset, uint8_t* into, int64_t count) override {
        int64_t done = 0;
        // pread may give less than asked: if 60 of 100 bytes come first, the next turn asks for 40
        // at offset + 60.
        while (done < count) {
            const ssize_t n =
                ::pread(file_.Handle(), into + done, static_cast<size_t>(count - done),
                        static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw EReadError();
            if (n == 0)
                break;
            done += n;
        }
        if (done < count && offset + done < file_.Size())
            file_.RefuseIfShrunk();
        return done;
    }

    void RefuseIfChanged() override { file_.RefuseIfChanged(); }
    std::optional<FileIdentity> Identity() const override { return file_.Identity(); }
    std::optional<FileIdentity> IdentityNow() const override { return file_.IdentityNow(); }
    int Descriptor() const override { return file_.Handle(); }

private:
    TLoadableFile file_;
};

TRandomAccessOpener& StandIn() {
    static TRandomAccessOpener opener;
    return opener;
}

} // namespace

std::unique_ptr<TRandomAccessFile> OpenFileOnDisk(const TFilePath& path) {
    return std::make_unique<CheckedRandomAccess>(path);
}

std::unique_ptr<TRandomAccessFile> OpenRandomAccess(const TFilePath& path) {
    return StandIn() ? StandIn()(path) : OpenFileOnDisk(path);
}

void SetRandomAccessOpener(TRandomAccessOpener opener) {
    StandIn() = std::move(opener);
}
