// The watch on a session's file, for what other programs do to it: the window supplies it, since
// the file system's notices reach the program through its event loop.
#pragma once

#include "document/FileIdentity.h"
#include "storage/FilePath.h"

#include <functional>
#include <memory>

enum class DiskChange { None, Changed, Gone };

class FileWatcher {
public:
    virtual ~FileWatcher() = default;
    // Watches path, whose file the document was read from or written to when stamp was taken.
    virtual void Start(const TFilePath& path, const FileIdentity& stamp) = 0;
    virtual const TFilePath& Path() const = 0;
    // Heard from the event loop, never inside another handler, when the file system reports
    // something about the watched file.
    virtual void SetOnNotify(std::function<void()> heard) = 0;
    // What has happened to the file since the watch started or last took it in.
    virtual DiskChange Check() = 0;
    // Takes the file as it now stands in, so that a change is reported once.
    virtual void TakeIn() = 0;
    // Whether a file stands at the path that is not the one the document was read from or
    // written to.
    virtual bool ReplacedSinceStart() const = 0;
};

// What a session needs of the program around it: a new watch, not started, and the hop of a call
// from any thread to the UI thread, where it runs later as a handler of its own.
struct SessionServices {
    std::function<std::unique_ptr<FileWatcher>()> newWatch;
    std::function<void(std::function<void()>)> runOnUiThread;
};
