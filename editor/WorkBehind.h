// The byte work that runs behind the window, at most one piece of each kind (the load of the file
// shown, a save, a search, a large copy or paste), and the commands that wait for it to end.
#pragma once

#include "editor/WaitingCommands.h"
#include "platform/BackgroundJob.h"
#include "platform/BackgroundLoad.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WorkBehind {
    WorkBehind() = default;
    // A load or a search still running is given up; a save is waited for, so that closing never
    // leaves a file half written.
    ~WorkBehind();
    WorkBehind(const WorkBehind&) = delete;
    WorkBehind& operator=(const WorkBehind&) = delete;

    // Whether the image is being read, written or searched; the commands that need it whole and
    // unchanging wait until it is done.
    bool Busy() const { return load || save || find || copy || sums || compare; }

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
    // The progress last shown, shown again (with "(waiting)") as commands come to wait.
    std::string progressText;
    int64_t progressDone = 0;
    int64_t progressTotal = 0;
};

// Bytes a job made for the document that the document did not take (a change refused, or one
// that failed) go behind the window: freeing a large block takes long. bytes is left empty.
void ReleaseUntaken(std::shared_ptr<const std::vector<uint8_t>>& bytes);
