#include "session/OpenSession.h"

#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "recovery/JournalFolder.h"
#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"
#include "storage/LoadableFile.h"
#include "storage/OpenLimit.h"
#include "storage/SystemReason.h"

#include <new>
#include <system_error>
#include <utility>

namespace {
// The file as the reader opened it, or as it stands at path for a reader that does not tell.
FileIdentity OpenedAs(const TRandomAccessFile& reader, const TFilePath& path) {
    return reader.Identity().value_or(FileIdentity::AtPath(path.Native()));
}
FileIdentity NowAt(const TRandomAccessFile& reader, const TFilePath& path) {
    return reader.IdentityNow().value_or(IdentityOf(path.Native()).value_or(FileIdentity{}));
}

// A source that goes on reading the file the reader opened.
std::shared_ptr<FileBlockSource> SourceOn(const TRandomAccessFile& reader, const TFilePath& path) {
    try {
        return reader.Descriptor() >= 0
                   ? std::make_shared<FileBlockSource>(path.Native(), reader.Descriptor())
                   : std::make_shared<FileBlockSource>(path.Native());
    } catch (const std::system_error& error) {
        throw EFOpenError(path.Display(), SystemReason(error.code().value()));
    }
}

std::shared_ptr<MemorySource> RoomFor(int64_t size) {
    try {
        return std::make_shared<MemorySource>(size);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// A file that tells no size (a kernel file) is read to its end.
std::shared_ptr<MemorySource> ReadToEnd(const TFilePath& path) {
    TLoadableFile file(path);
    const TUnsizedBytes read = ReadUnsized(file);
    return MemorySource::Adopting(read.bytes, read.size);
}

// The whole file, in one read by the reader.
std::shared_ptr<MemorySource> ReadWhole(TRandomAccessFile& reader, const TFilePath& path) {
    std::shared_ptr<MemorySource> bytes = RoomFor(reader.Size());
    if (reader.ReadAt(0, bytes->Bytes(), reader.Size()) != reader.Size())
        throw EFChangedError(path.Display());
    reader.RefuseIfChanged();
    return bytes;
}

std::unique_ptr<FileSession> Named(std::unique_ptr<FileSession> session, const TFilePath& path,
                                   const FileIdentity& stamp, const FileIdentity& now) {
    session->Opened(path, stamp, now);
    return session;
}

OpenedSession OpenOnce(std::unique_ptr<TRandomAccessFile> reader, const TFilePath& path,
                       const SessionServices& services) {
    const FileIdentity stamp = OpenedAs(*reader, path);
    if (reader->Size() > InMemoryOpenLimit()) {
        std::shared_ptr<FileBlockSource> source = SourceOn(*reader, path);
        return {Named(std::make_unique<FileSession>(services, std::move(source)), path, stamp,
                      NowAt(*reader, path)),
                nullptr};
    }
    if (reader->Size() > BackgroundLimits().readInOneGo) {
        auto session = std::make_unique<FileSession>(services, RoomFor(reader->Size()));
        const FileIdentity now = NowAt(*reader, path);
        return {Named(std::move(session), path, stamp, now), std::move(reader)};
    }
    std::shared_ptr<MemorySource> bytes =
        reader->Size() < 0 ? ReadToEnd(path) : ReadWhole(*reader, path);
    return {Named(std::make_unique<FileSession>(services, std::move(bytes)), path, stamp,
                  NowAt(*reader, path)),
            nullptr};
}
} // namespace

// A small file another program writes to while it is read is read again, a few times, since it
// is read in a moment; what stays a mix of two versions is refused.
OpenedSession OpenSession(const TFilePath& path, const SessionServices& services) {
    constexpr int kReadings = 3;
    for (int reading = 1;; ++reading) {
        try {
            return OpenOnce(OpenRandomAccess(path), path, services);
        } catch (const EFChangedError&) {
            if (reading == kReadings)
                throw;
        }
    }
}
