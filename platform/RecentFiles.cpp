/*
 * Keeps the list of recent files in the settings and tests whether a path can be opened. Nothing
 * is cached: each change reads the stored list, alters it and writes it back whole.
 */
#include "platform/RecentFiles.h"

#include "platform/qt/ProgramSettings.h"

#include <QSettings>
#include <QVariantList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kKept = 10;
const QString kKey = QStringLiteral("RecentFiles");

// Paths are stored as byte arrays, so names that are not valid text in any encoding survive
// unchanged.
void Store(const std::vector<TFilePath>& files) {
    QVariantList list;
    for (const TFilePath& file : files)
        list.append(QByteArray::fromStdString(file.Native()));
    ProgramSettings()->setValue(kKey, list);
}

} // namespace

std::vector<TFilePath> RecentFiles() {
    std::vector<TFilePath> files;
    for (const QVariant& item : ProgramSettings()->value(kKey).toList()) {
        // The limit counts accepted entries, so a refused one does not use up a place.
        const QByteArray native = item.toByteArray();
        // Only a whole path names a file: anything else was not written here.
        if (native.startsWith('/') && !native.contains('\0') && files.size() < kKept)
            files.push_back(TFilePath::FromNative(native.toStdString()));
    }
    return files;
}

void RememberRecentFile(const TFilePath& path) {
    if (path.Empty())
        return;
    std::vector<TFilePath> files = RecentFiles();
    // Removing the path first avoids a duplicate and moves a known file to the front: remembering
    // C in A, B, C gives C, A, B.
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    files.insert(files.begin(), path);
    if (files.size() > kKept)
        files.resize(kKept);
    Store(files);
}

void ForgetRecentFile(const TFilePath& path) {
    std::vector<TFilePath> files = RecentFiles();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
    Store(files);
}

void ClearRecentFiles() {
    Store({});
}

std::string WhyNotOpenable(const TFilePath& path) {
    struct stat status {};
    if (::stat(path.Native().c_str(), &status) != 0)
        return std::strerror(errno);
    // The type is tested before opening, because opening a FIFO could block and opening a device
    // could have effects.
    if (S_ISDIR(status.st_mode))
        return "Is a folder";
    if (!S_ISREG(status.st_mode))
        return "Not a regular file";
    // The path may name something else since stat; O_NONBLOCK keeps a FIFO from blocking even
    // then.
    const int fd = ::open(path.Native().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return {};
}
