#include "editor/CompareCommands.h"

#include "document/Document.h"
#include "editor/Form1.h"
#include "editor/InsertDeleteCommands.h"
#include "editor/SelectionCommands.h"
#include "platform/FileDialog.h"
#include "platform/ModalHost.h"
#include "session/FileSession.h"

#include <algorithm>

CompareCommands::CompareCommands(TForm1& editor) : editor_(editor) {}

CompareCommands::~CompareCommands() = default;

THandlerTable CompareCommands::Handlers() {
    const auto notify = [](std::function<void()> handler) {
        return THandler(TNotifyEvent([handler](TObject*) { handler(); }));
    };
    return {
        {"CompareWith1Click", notify([this] { CompareWith1Click(); })},
        {"NextDifference1Click", notify([this] {
             if (step_)
                 step_(true);
         })},
        {"PreviousDifference1Click", notify([this] {
             if (step_)
                 step_(false);
         })},
    };
}

void CompareCommands::SetWindow(CompareWith compareWith, Step step) {
    compareWith_ = std::move(compareWith);
    step_ = std::move(step);
}

// A comparison needs a file open to compare; the other is asked for with the open dialog.
void CompareCommands::CompareWith1Click() {
    if (!compareWith_)
        return;
    if (editor_.State().FileName().Empty()) {
        ShowMessage("Open a file first, then compare it with another.");
        return;
    }
    if (editor_.op1->Execute())
        compareWith_(editor_.op1->FileName());
}

void CompareCommands::StartBehind(
    std::function<void(const Document& document, TBackgroundJob::TWorker& worker)> work,
    TBackgroundJob::TProgress progress, TBackgroundJob::TDone done) {
    editor_.Work().compare.reset();
    if (editor_.Work().Deferred(
            [this, work, progress, done] { StartBehind(work, progress, done); }))
        return;
    if (!editor_.FinishCellEdit())
        return;
    const std::shared_ptr<Document> document = editor_.Session().SharedDocument();
    editor_.Work().compare = std::make_unique<TBackgroundJob>(
        [document, work](TBackgroundJob::TWorker& worker) { work(*document, worker); },
        std::move(progress),
        [this, done](const std::exception_ptr& error) {
            editor_.Work().compare.reset();
            editor_.Work().RunWaiting();
            done(error);
        });
}

void CompareCommands::CancelBehind() {
    if (editor_.Work().compare)
        editor_.Work().compare->Cancel();
}

void CompareCommands::EndBehind() {
    if (!editor_.Work().compare)
        return;
    editor_.Work().compare.reset();
    editor_.Work().RunWaiting();
}

bool CompareCommands::RunningBehind() const {
    return editor_.Work().compare != nullptr;
}

CompareCommands::Version CompareCommands::DocumentVersion() const {
    return {editor_.Session().Serial(), editor_.Session().ChangesMade()};
}

void CompareCommands::ShowInDocument(ByteRange range) {
    const int64_t size = editor_.Session().Doc().Size();
    editor_.Selections().PutCursorOn(
        std::clamp<int64_t>(range.start, 0, std::max<int64_t>(size - 1, 0)));
    editor_.Selections().ShowSelected(range.Within({0, size}));
}

void CompareCommands::Take(ByteRange range, std::vector<uint8_t> bytes) {
    if (editor_.Work().Deferred([this, range, bytes] { Take(range, bytes); }))
        return;
    if (!editor_.FinishCellEdit())
        return;
    editor_.InsertDelete().ReplaceFollowing(range, std::span<const uint8_t>(bytes), true);
}
