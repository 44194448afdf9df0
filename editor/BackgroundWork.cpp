/*
 * Holds commands back while work runs and dispatches them once it ends. Deferred fills the queue
 * and RunWaiting drains it; both then call ShowWaiting, which redraws a visible progress bar from
 * the values ShowProgress last stored. ShowIn must come first, as the window and bar pointers are
 * null until then.
 */
#include "editor/BackgroundWork.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/StatusBar.h"
#include "storage/ReleaseBehind.h"

BackgroundWork::~BackgroundWork() {
    find.reset();
    copy.reset();
    sums.reset();
    load.reset();
    if (save)
        save->Wait();
    save.reset();
}

void BackgroundWork::ShowIn(TForm& window, TStatusBar& bar) {
    window_ = &window;
    bar_ = &bar;
}

bool BackgroundWork::Deferred(WaitingCommands::Command command) {
    if (!Busy())
        return false;
    waiting.Add(std::move(command), false);
    ShowWaiting();
    return true;
}

void BackgroundWork::RunWaiting() {
    while (!Busy()) {
        std::optional<WaitingCommands::Command> next = waiting.Next();
        if (!next)
            break;
        Application->Dispatch(*next);
    }
    ShowWaiting();
}

void BackgroundWork::ShowWaiting() {
    window_->SetBusy(!waiting.Empty());
    if (bar_->ProgressShown())
        ShowProgress(progressText_, progressDone_, progressTotal_);
}

void BackgroundWork::ShowProgress(const std::string& text, int64_t done, int64_t total) {
    // Stored without the suffix, so showing it again never doubles " (waiting)".
    progressText_ = text;
    progressDone_ = done;
    progressTotal_ = total;
    bar_->ShowProgress(waiting.Empty() ? text : text + " (waiting)", done, total);
}

void BackgroundWork::HideProgress() {
    bar_->HideProgress();
}

void ReleaseUntaken(std::shared_ptr<const std::vector<uint8_t>>& bytes) {
    // A count above 1 means another owner still holds the block, so it is not handed over.
    if (!bytes || bytes.use_count() != 1)
        return;
    // Read before the call below, whose arguments are evaluated in no fixed order and may empty
    // bytes first.
    auto* memory = const_cast<uint8_t*>(bytes->data());
    const auto size = static_cast<int64_t>(bytes->size());
    ReleaseBehind(std::const_pointer_cast<std::vector<uint8_t>>(std::move(bytes)), memory, size);
    bytes.reset();
}
