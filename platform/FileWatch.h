// Watches the open file for what other programs do to it: a change of its bytes, its replacement
// by another file, its removal. The file system's notices (QFileSystemWatcher) only prompt a
// look; what decides is the file's identity, size and modification time against those last taken
// in, so a lost watch (a file renamed over the watched one) is made up for by any later look.
#pragma once

#include "document/FileIdentity.h"
#include "platform/Types.h"
#include "storage/FilePath.h"

#include <cstdint>
#include <memory>

enum class TDiskChange { None, Changed, Gone };

class TFileWatch {
public:
    TFileWatch();
    ~TFileWatch();
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

    // Watches path, whose file the image was read from or written to when stamp was taken.
    void Start(const TFilePath& path, const FileIdentity& stamp);
    void Stop();
    bool Watching() const { return watching_; }
    const TFilePath& Path() const { return path_; }

    // Raised from the event loop, never inside another handler, when the file system reports
    // something about the watched file.
    void SetOnNotify(TNotifyEvent handler) { onNotify_ = std::move(handler); }

    // What has happened to the file since the watch started or last took it in.
    TDiskChange Check();
    // Takes the file as it now stands in, so that a change is reported once.
    void TakeIn();
    // Whether a file stands at the path that is not the one the image was read from or written to.
    bool ReplacedSinceStart() const;

private:
    struct Notices;
    void Notified();

    std::unique_ptr<Notices> notices_;
    TFilePath path_;
    FileIdentity start_;
    FileIdentity seen_;
    TNotifyEvent onNotify_;
    bool watching_ = false;
};
