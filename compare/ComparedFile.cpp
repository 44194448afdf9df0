#include "compare/ComparedFile.h"

#include "document/FileBlockSource.h"
#include "document/PieceTable.h"
#include "storage/Exceptions.h"
#include "storage/LoadableFile.h"
#include "storage/SystemReason.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

ComparedFile::ComparedFile() = default;
ComparedFile::~ComparedFile() = default;
ComparedFile::ComparedFile(ComparedFile&&) noexcept = default;
ComparedFile& ComparedFile::operator=(ComparedFile&&) noexcept = default;

ComparedFile OpenComparedFile(const TFilePath& path) {
    // The Open's checks and messages first; the source then opens the file again and refuses
    // what is no regular file by then.
    { const TLoadableFile checked(path); }
    ComparedFile file;
    std::shared_ptr<FileBlockSource> source;
    try {
        source = std::make_shared<FileBlockSource>(path.Native());
    } catch (const std::system_error& failure) {
        throw EFOpenError(path.Display(), SystemReason(failure.code().value()));
    }
    struct stat info {};
    if (::fstat(source->Fd(), &info) != 0)
        throw EFOpenError(path.Display(), SystemReason(errno));
    file.device = info.st_dev;
    file.inode = info.st_ino;
    file.document = std::make_unique<PieceTable>(source);
    file.source = std::move(source);
    return file;
}

bool NamesFile(const TFilePath& path, const ComparedFile& file) {
    struct stat info {};
    return ::stat(path.Native().c_str(), &info) == 0 && info.st_dev == file.device &&
           info.st_ino == file.inode;
}
