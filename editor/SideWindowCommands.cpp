// The inspector's edits and the checksums of a range: the editor's side of the windows beside it.
#include "editor/SideWindowCommands.h"

#include "document/Document.h"
#include "editor/Form1.h"
#include "editor/InsertDeleteCommands.h"
#include "editor/SelectionCommands.h"
#include "platform/BackgroundJob.h"
#include "storage/BackgroundLimits.h"
#include "storage/Checksums.h"

#include <memory>
#include <optional>
#include <utility>

// Carries out the inspector's and the checksum command's work on the document and hands results to
// callbacks set from outside. Both editing and summing first let Deferred put them off while other
// work runs, then finish a pending cell edit, and only then touch the document. A small range is
// summed at once; a larger one goes to a job kept in Work().sums, whose closing callback shows the
// result and starts the waiting commands.
THandlerTable SideWindowCommands::Handlers() {
    return {
        {"Inspector1Click", TNotifyEvent([this](TObject* s) { Inspector1Click(s); })},
        {"Checksums1Click", TNotifyEvent([this](TObject* s) { Checksums1Click(s); })},
    };
}

WindowState& SideWindowCommands::State() const {
    return window_.State();
}

void SideWindowCommands::SetInspector(std::function<void()> show, CursorWatch follow) {
    showInspector_ = std::move(show);
    cursorWatch_ = std::move(follow);
}

void SideWindowCommands::Inspector1Click(TObject*) {
    if (showInspector_)
        showInspector_();
}

// Like a paste, the value waits for work behind the window to end.
void SideWindowCommands::OverwriteValue(int64_t at, std::vector<uint8_t> bytes) {
    // The put-off call keeps its own copy of bytes and runs the whole method again, so the checks
    // below are made afresh at that time.
    if (window_.Work().Deferred([this, at, bytes] { OverwriteValue(at, bytes); }))
        return;
    if (!window_.FinishCellEdit())
        return;
    window_.InsertDelete().OverwriteFrom(
        at, std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

namespace {
// going is asked once per block, so this size sets how often progress moves and how soon a stop is
// noticed.
constexpr int64_t SumBlock = int64_t{4} << 20;

// False when going asked to stop before the end.
bool Sum(const Document& document, ByteRange range, TChecksummer& summer,
         const std::function<bool(int64_t done)>& going) {
    int64_t done = 0;
    bool whole = true;
    // Only a block's first own bytes are summed and counted, whatever else its span holds. The
    // answer of going both ends the visit and becomes the result; with no block visited the result
    // stays true.
    document.Visit(range, 0, SumBlock, false, [&](const DocumentBlock& block) {
        summer.Add(block.bytes.first(static_cast<size_t>(block.own)));
        done += block.own;
        whole = going(done);
        return whole;
    });
    return whole;
}
} // namespace

// The selection, or with none the whole document; a large range is summed behind the window
// with the progress bar, and Escape gives it up.
void SideWindowCommands::Checksums1Click(TObject*) {
    if (window_.Work().Deferred([this] { Checksums1Click(nullptr); }))
        return;
    if (!window_.FinishCellEdit() || !checksumsShow_)
        return;
    // Shared ownership, so the job's copy keeps the document alive while it is being summed.
    const std::shared_ptr<Document> document = State().File->SharedDocument();
    const ByteRange whole{0, document->Size()};
    const ByteRange range =
        window_.Selections().Any() ? window_.Selections().Selected().Within(whole) : whole;
    if (range.size <= BackgroundLimits().checksumInOneGo) {
        TChecksummer summer;
        (void)Sum(*document, range, summer, [](int64_t) { return true; });
        checksumsShow_(range, summer.Result());
        return;
    }
    // Filled by the worker only after a complete sum, so an empty value tells the closing callback
    // that the job was cancelled or failed.
    auto sums = std::make_shared<std::optional<ChecksumSet>>();
    window_.Work().ShowProgress("Checksums %p%", 0, range.size);
    window_.Work().sums = std::make_unique<TBackgroundJob>(
        [document, range, sums](TBackgroundJob::TWorker& worker) {
            TChecksummer summer;
            if (Sum(*document, range, summer, [&worker](int64_t done) {
                    worker.Progress(done);
                    return !worker.Cancelled();
                }))
                *sums = summer.Result();
        },
        [this, range](int64_t done) {
            window_.Work().ShowProgress("Checksums %p%", done, range.size);
        },
        [this, range, sums](const std::exception_ptr& error) {
            // Emptied before RunWaiting, because Busy counts the work as running while sums holds
            // a job.
            window_.Work().sums.reset();
            window_.Work().HideProgress();
            if (*sums && checksumsShow_)
                checksumsShow_(range, **sums);
            window_.Work().RunWaiting();
            // Rethrown last, so that a failed job still has its progress hidden and the waiting
            // commands run.
            if (error)
                std::rethrow_exception(error);
        });
}
