#include "platform/FileWatch.h"

#include "platform/Application.h"
#include "platform/qt/QtFilePath.h"

#include <QFileSystemWatcher>

#include <sys/stat.h>

namespace {

// What stands at the path: a regular file, or none known.
FileIdentity IdentityAt(const TFilePath& path) {
    return FileIdentity::AtPath(path.Native());
}

} // namespace

// The Qt side: the file system watcher of the current file, and a receiver that outlives it, so
// that a notice is handled from the event loop even when the watcher is replaced meanwhile.
struct TFileWatch::Notices {
    QObject receiver;
    std::unique_ptr<QFileSystemWatcher> watcher;
    TFilePath path;
    uint64_t watchedInode = 0;

    // A watch follows the file it was set on: removed, it ends; renamed over, it stays on the
    // old file. Whatever file stands at the path now is the one watched.
    void Rearm() {
        const FileIdentity now = IdentityAt(path);
        if (!watcher || !now.Known())
            return;
        const QString name = FilePathToQString(path);
        if (watcher->files().contains(name) && now.inode == watchedInode)
            return;
        watcher->removePath(name);
        watcher->addPath(name);
        watchedInode = now.inode;
    }
};

TFileWatch::TFileWatch() : notices_(std::make_unique<Notices>()) {}

TFileWatch::~TFileWatch() = default;

void TFileWatch::Start(const TFilePath& path, const FileIdentity& stamp) {
    path_ = path;
    start_ = stamp;
    seen_ = stamp;
    watching_ = true;
    notices_->path = path;
    notices_->watchedInode = 0;
    notices_->watcher = std::make_unique<QFileSystemWatcher>();
    QObject::connect(
        notices_->watcher.get(), &QFileSystemWatcher::fileChanged, &notices_->receiver,
        [this] { Notified(); }, Qt::QueuedConnection);
    notices_->Rearm();
}

void TFileWatch::Stop() {
    watching_ = false;
    notices_->watcher.reset();
}

void TFileWatch::Notified() {
    notices_->Rearm();
    if (watching_ && onNotify_)
        Application->Dispatch([this] { onNotify_(nullptr); });
}

TDiskChange TFileWatch::Check() {
    if (!watching_)
        return TDiskChange::None;
    notices_->Rearm();
    const FileIdentity now = IdentityAt(path_);
    if (now.SameContents(seen_))
        return TDiskChange::None;
    return now.Known() ? TDiskChange::Changed : TDiskChange::Gone;
}

void TFileWatch::TakeIn() {
    seen_ = IdentityAt(path_);
}

bool TFileWatch::ReplacedSinceStart() const {
    if (!watching_)
        return false;
    const FileIdentity now = IdentityAt(path_);
    return now.Known() && !now.SameContents(start_);
}
