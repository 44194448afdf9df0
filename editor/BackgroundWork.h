// The byte work that runs behind the window, at most one piece of each kind (the load of the file
// shown, a save, a search, a large copy or paste), the commands that wait for it to end, and the
// progress bar that shows it.
#pragma once

#include "platform/BackgroundJob.h"
#include "platform/BackgroundLoad.h"
#include "session/WaitingCommands.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TForm;
class TStatusBar;

class BackgroundWork {
public:
    BackgroundWork() = default;
    // A load or a search still running is given up; a save is waited for, so that closing never
    // leaves a file half written.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // The window whose pointer shows the waiting, and whose status bar the progress.
    void ShowIn(TForm& window, TStatusBar& bar);

    // Whether the image is being read, written or searched; the commands that need it whole and
    // unchanging wait until it is done.
    bool Busy() const { return load || save || find || copy || sums || compare; }
    // While work runs, keeps command until it ends, says so, and is true; false when none runs,
    // and the caller goes on at once.
    bool Deferred(WaitingCommands::Command command);
    // Each waiting command runs as a handler of its own; one that starts new work behind the
    // window leaves the rest waiting for that.
    void RunWaiting();
    void ShowWaiting();
    // The status bar's progress bar ("%p" stands for the percentage).
    void ShowProgress(const std::string& text, int64_t done, int64_t total);
    void HideProgress();

    std::unique_ptr<TBackgroundLoad> load;
    std::unique_ptr<TBackgroundJob> save;
    std::unique_ptr<TBackgroundJob> find;
    // Copy As formatting, or Paste Bytes reading, a large text; Insert Bytes filling a large block.
    std::unique_ptr<TBackgroundJob> copy;
    // Checksums of a large range.
    std::unique_ptr<TBackgroundJob> sums;
    // A comparison of the document with another file.
    std::unique_ptr<TBackgroundJob> compare;
    WaitingCommands waiting;

private:
    TForm* window_ = nullptr;
    TStatusBar* bar_ = nullptr;
    // The progress last shown, shown again (with "(waiting)") as commands come to wait.
    std::string progressText_;
    int64_t progressDone_ = 0;
    int64_t progressTotal_ = 0;
};

// Bytes a job made for the document that the document did not take (a change refused, or one
// that failed) go behind the window: freeing a large block takes long. bytes is left empty.
void ReleaseUntaken(std::shared_ptr<const std::vector<uint8_t>>& bytes);
