// Find Bytes and find again (F3, Shift+F3): searches that go on from the last hit or from the cell
// cursor, beside the designed Search, which keeps its own start.
#include "editor/Form1.h"

#include "document/ByteSource.h"
#include "document/Document.h"
#include "editor/FindReplaceCommands.h"
#include "editor/PageGeometry.h"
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

void TForm1::FindBytes1Click(TObject*) {
    if (Waits([this] { FindBytes1Click(nullptr); }))
        return;
    if (findBytesDialog_)
        findBytesDialog_->ShowModal();
}

void TForm1::FindNext1Click(TObject*) {
    if (!Waits([this] { FindNext1Click(nullptr); }))
        FindAgain(true);
}

void TForm1::FindPrevious1Click(TObject*) {
    if (!Waits([this] { FindPrevious1Click(nullptr); }))
        FindAgain(false);
}

// With nothing searched yet there is nothing to go on with: Search asks for a text.
void TForm1::FindAgain(bool forward) {
    if (!lastSearch_.Any()) {
        Search1Click(Search1);
        return;
    }
    if (!FinishCellEdit())
        return;
    RunFind(lastSearch_.Continued(forward, CursorOffset()),
            [this](std::optional<int64_t> hit) { lastSearch_.Found(hit); });
}

void TForm1::SetFindBytesDialog(TForm* dialog) {
    if (dialog != findBytesDialog_)
        findEnded_ = nullptr;
    findBytesDialog_ = dialog;
}

void TForm1::FindPatternFromCursor(const BytePattern& pattern, bool forward,
                                   std::function<void()> ended) {
    findEnded_ = std::move(ended);
    if (!FinishCellEdit()) {
        if (auto told = std::exchange(findEnded_, nullptr))
            told();
        return;
    }
    const int64_t cursor = CursorOffset();
    RunFind(
        {NeedleKind::Bytes, pattern, forward, forward ? cursor + 1 : cursor},
        [this, pattern](std::optional<int64_t> hit) { lastSearch_.SearchedPattern(pattern, hit); });
}

void TForm1::RunFind(const NeedleSearch& search, FindRecord record) {
    Find(
        search,
        [this, record = std::move(record), search](std::optional<int64_t> hit) {
            FindEnded(record, hit, hit ? search.HitLength(state_.FileImage().Doc(), *hit) : 0);
        },
        [this] {
            if (auto ended = std::exchange(findEnded_, nullptr))
                ended();
        });
}

// A large image is searched behind the window: the commands that would change the image wait
// meanwhile, and the hit is told as the in-handler one is.
void TForm1::Find(const NeedleSearch& search, FindRecord found, std::function<void()> failed,
                  std::function<void()> progressed) {
    const std::shared_ptr<Document> document = state_.FileImage().Shared();
    const int64_t total = search.Extent(document->Size());
    if (total <= BackgroundLimits().searchInOneGo) {
        std::optional<int64_t> hit;
        try {
            hit = search.Run(*document);
        } catch (const SourceReadError&) {
            SearchFailed(std::current_exception(), failed);
            return;
        }
        found(hit);
        return;
    }
    auto hit = std::make_shared<std::optional<int64_t>>();
    auto stopped = std::make_shared<bool>(false);
    const int64_t step = BackgroundLimits().searchStep;
    ShowProgress("Searching %p%", 0, total);
    work_.find = std::make_unique<TBackgroundJob>(
        [document, search, step, hit, stopped](TBackgroundJob::TWorker& worker) {
            *hit = search.Run(*document, step, [&worker](int64_t done) {
                worker.Progress(done);
                return !worker.Cancelled();
            });
            *stopped = worker.Cancelled();
        },
        [this, total, progressed = std::move(progressed)](int64_t done) {
            ShowProgress("Searching %p%", done, total);
            if (progressed)
                progressed();
        },
        [this, found = std::move(found), failed = std::move(failed), hit,
         stopped](const std::exception_ptr& error) {
            work_.find.reset();
            HideProgress();
            // A search stopped by Escape found nothing, nor missed: it says nothing.
            if (error)
                SearchFailed(error, failed);
            else if (*stopped && !*hit && failed)
                failed();
            else if (!*stopped || *hit)
                found(*hit);
            RunWaiting();
        });
}

// A search that could not read on has found nothing: it never says "Not found."
void TForm1::SearchFailed(const std::exception_ptr& error, const std::function<void()>& failed) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        ShowMessage(std::string("The search stopped: ") + failure.what() + ".");
    } catch (...) {
        ShowMessage("The search stopped.");
    }
    if (failed)
        failed();
    if (SourceChanged() && Active())
        AskAboutDiskChange();
}

void TForm1::FindEnded(const FindRecord& record, std::optional<int64_t> hit, int64_t length) {
    record(hit);
    ShowFound(hit, length);
    if (auto ended = std::exchange(findEnded_, nullptr))
        ended();
}

int64_t TForm1::CursorOffset() const {
    return state_.Layout.CellOffset(
        state_.PageStart, std::min(Grid->Col(), state_.Layout.BytesPerRow()), Grid->Row());
}

// The hit's page comes through the slider, as every move does, and the whole hit is selected.
void TForm1::ShowFound(std::optional<int64_t> hit, int64_t length) {
    if (!hit) {
        ShowMessage("Not found.");
        return;
    }
    tr1->SetPosition(*hit);
    Grid->SelectCell(1, 1);
    ShowSelected({*hit, length});
    AnnounceHit(*hit);
}

void TForm1::AnnounceHit(int64_t offset) {
    Announce("Found at offset " + OffsetText(offset, DisplayMode()));
}

void TForm1::SetFindReplaceShow(std::function<void()> show) {
    findReplace_->SetShow(std::move(show));
}
