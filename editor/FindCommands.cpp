/*
 * Runs byte searches over the open document and brings the window to the hit. The menu handlers
 * and FindPatternFromCursor build a NeedleSearch, and RunFind hands it to Find, which runs it at
 * once or in a background job. A finished search goes through FindEnded, which records the hit,
 * shows it and then calls findEnded_; a failed or stopped one skips the record and only calls
 * findEnded_. That callback serves one search and is emptied as it is taken.
 */
#include "editor/FindCommands.h"

#include "document/ByteSource.h"
#include "document/Document.h"
#include "editor/FileCommands.h"
#include "editor/Form1.h"
#include "editor/PageGeometry.h"
#include "editor/SelectionCommands.h"
#include "editor/TextForms.h"
#include "find/NeedleSearch.h"
#include "platform/Announce.h"
#include "platform/BackgroundJob.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "storage/BackgroundLimits.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <utility>

THandlerTable FindCommands::Handlers() {
    return {
        {"FindBytes1Click", TNotifyEvent([this](TObject* s) { FindBytes1Click(s); })},
        {"FindNext1Click", TNotifyEvent([this](TObject* s) { FindNext1Click(s); })},
        {"FindPrevious1Click", TNotifyEvent([this](TObject* s) { FindPrevious1Click(s); })},
    };
}

WindowState& FindCommands::State() const {
    return window_.State();
}

void FindCommands::FindBytes1Click(TObject*) {
    // True means the command is put off, and the lambda repeats it from the start; the sender is
    // unused, so null will do.
    if (window_.Work().Deferred([this] { FindBytes1Click(nullptr); }))
        return;
    if (findBytesDialog_)
        findBytesDialog_->ShowModal();
}

void FindCommands::FindNext1Click(TObject*) {
    if (!window_.Work().Deferred([this] { FindNext1Click(nullptr); }))
        FindAgain(true);
}

void FindCommands::FindPrevious1Click(TObject*) {
    if (!window_.Work().Deferred([this] { FindPrevious1Click(nullptr); }))
        FindAgain(false);
}

// With nothing searched yet there is nothing to go on with: Search asks for a text.
void FindCommands::FindAgain(bool forward) {
    if (!window_.LastFind().Any()) {
        window_.Search1Click(window_.Search1);
        return;
    }
    // The search reads the document, so a cell edit still open has to be written back first; if
    // that is refused, no search starts.
    if (!window_.FinishCellEdit())
        return;
    RunFind(window_.LastFind().Continued(forward, window_.CursorOffset()),
            [this](std::optional<int64_t> hit) { window_.LastFind().Found(hit); });
}

void FindCommands::SetFindBytesDialog(TForm* dialog) {
    // Setting the same dialog again keeps its callback, so a search still running can report its
    // end.
    if (dialog != findBytesDialog_)
        findEnded_ = nullptr;
    findBytesDialog_ = dialog;
}

void FindCommands::FindPatternFromCursor(const BytePattern& pattern, bool forward,
                                         std::function<void()> ended) {
    // Stored before the cell edit is finished, so that the caller hears of the end even when no
    // search starts.
    findEnded_ = std::move(ended);
    if (!window_.FinishCellEdit()) {
        // The member is emptied before the call, so a callback that starts another search can
        // store a new one without losing it.
        if (auto told = std::exchange(findEnded_, nullptr))
            told();
        return;
    }
    const int64_t cursor = window_.CursorOffset();
    // With the cursor at offset 16 a forward search starts from 17, passing over a match under the
    // cursor; a backward one is given 16.
    RunFind({NeedleKind::Bytes, pattern, forward, forward ? cursor + 1 : cursor},
            [this, pattern](std::optional<int64_t> hit) {
                window_.LastFind().SearchedPattern(pattern, hit);
            });
}

void FindCommands::RunFind(const NeedleSearch& search, FindRecord record) {
    Find(
        search,
        [this, record = std::move(record), search](std::optional<int64_t> hit) {
            FindEnded(record, hit, hit ? search.HitLength(State().FileImage().Doc(), *hit) : 0);
        },
        [this] {
            if (auto ended = std::exchange(findEnded_, nullptr))
                ended();
        });
}

// A large image is searched behind the window: the commands that would change the image wait
// meanwhile, and the hit is told as the in-handler one is.
void FindCommands::Find(const NeedleSearch& search, FindRecord found, std::function<void()> failed,
                        std::function<void()> progressed) {
    // The job shares ownership, so the document outlives this call for as long as the worker reads
    // it.
    const std::shared_ptr<Document> document = State().File->SharedDocument();
    const int64_t total = search.Extent(document->Size());
    if (total <= BackgroundLimits().searchInOneGo) {
        std::optional<int64_t> hit;
        // Only the search itself is inside the try: an error thrown by found is not taken for a
        // failed read.
        try {
            hit = search.Run(*document);
        } catch (const SourceReadError&) {
            SearchFailed(std::current_exception(), failed);
            return;
        }
        found(hit);
        return;
    }
    // The worker fills both values and the end callback reads them after Find has returned, hence
    // the shared ownership. A hit counts even when stopped is set.
    auto hit = std::make_shared<std::optional<int64_t>>();
    auto stopped = std::make_shared<bool>(false);
    const int64_t step = BackgroundLimits().searchStep;
    window_.Work().ShowProgress("Searching %p%", 0, total);
    window_.Work().find = std::make_unique<TBackgroundJob>(
        [document, search, step, hit, stopped](TBackgroundJob::TWorker& worker) {
            *hit = search.Run(*document, step, [&worker](int64_t done) {
                worker.Progress(done);
                // Cancelling takes effect at the next progress call, not in the middle of a step.
                return !worker.Cancelled();
            });
            *stopped = worker.Cancelled();
        },
        [this, total, progressed = std::move(progressed)](int64_t done) {
            window_.Work().ShowProgress("Searching %p%", done, total);
            if (progressed)
                progressed();
        },
        [this, found = std::move(found), failed = std::move(failed), hit,
         stopped](const std::exception_ptr& error) {
            // Cleared before the outcome is told: a callback that starts a new search would
            // otherwise have its job reset here.
            window_.Work().find.reset();
            window_.Work().HideProgress();
            // A search stopped by Escape found nothing, nor missed: it says nothing.
            if (error)
                SearchFailed(error, failed);
            else if (*stopped && !*hit && failed)
                failed();
            else if (!*stopped || *hit)
                found(*hit);
            // Last, so that commands put off during the search run after its result has been
            // shown.
            window_.Work().RunWaiting();
        });
}

// A search that could not read on has found nothing: it never says "Not found."
void FindCommands::SearchFailed(const std::exception_ptr& error,
                                const std::function<void()>& failed) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        ShowMessage(std::string("The search stopped: ") + failure.what() + ".");
    } catch (...) {
        ShowMessage("The search stopped.");
    }
    if (failed)
        failed();
    // An inactive window is not asked here; FormActivate asks once it becomes active.
    if (window_.Session().SourceChanged() && window_.Active())
        window_.Files().AskAboutDiskChange();
}

void FindCommands::FindEnded(const FindRecord& record, std::optional<int64_t> hit, int64_t length) {
    record(hit);
    ShowFound(hit, length);
    if (auto ended = std::exchange(findEnded_, nullptr))
        ended();
}

// The hit's page comes through the slider, as every move does, and the whole hit is selected.
void FindCommands::ShowFound(std::optional<int64_t> hit, int64_t length) {
    if (!hit) {
        ShowMessage("Not found.");
        return;
    }
    // The page moves first: once the hit is the page's start, cell (1, 1) is its first byte.
    window_.tr1->SetPosition(*hit);
    window_.Grid->SelectCell(1, 1);
    window_.Selections().ShowSelected({*hit, length});
    AnnounceHit(*hit);
}

void FindCommands::AnnounceHit(int64_t offset) {
    Announce("Found at offset " + OffsetText(offset, window_.DisplayMode()));
}

// A search window shown over the page is moved off the rows of the hit it found.
void FindCommands::KeepDialogsClear(ByteRange hit) {
    // Offsets within the page. With the page at 256, 16 bytes a row and a hit of 20 bytes at 290,
    // first is 34 and last 53, so grid rows 3 and 4 are kept clear. A hit running past the page is
    // cut at the page's last byte.
    const int64_t first = hit.start - State().PageStart;
    const int64_t last =
        std::min<int64_t>(hit.End() - 1 - State().PageStart, State().Layout.BytesPerPage() - 1);
    if (hit.Empty() || first < 0 || first >= State().Layout.BytesPerPage())
        return;
    const auto [top, bottom] =
        window_.Grid->RowsOnScreen(1 + static_cast<int>(first / State().Layout.BytesPerRow()),
                                   1 + static_cast<int>(last / State().Layout.BytesPerRow()));
    for (TForm* dialog : {window_.SearchDialog(), findBytesDialog_})
        if (dialog && dialog->Showing())
            dialog->KeepClearOf(top, bottom);
}
