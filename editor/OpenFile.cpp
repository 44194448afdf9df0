#include "editor/Form1.h"

#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "editor/EditedFile.h"
#include "platform/Application.h"
#include "platform/BackgroundLoad.h"
#include "platform/FileDialog.h"
#include "platform/FileWatch.h"
#include "platform/MemoryStream.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/RecentFiles.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"
#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"
#include "storage/OpenLimit.h"
#include "storage/ReleaseBehind.h"
#include "storage/SafeSave.h"
#include "storage/SystemReason.h"

#include <new>
#include <system_error>
#include <utility>

void TForm1::Open1Click(TObject*) {
    if (Waits([this] { Open1Click(nullptr); }))
        return;
    if (MayGoOn([this] { Open1Click(nullptr); }) && op1->Execute())
        OpenPath(op1->FileName());
}

// A file dropped onto the window opens as File > Open would open it; of several, the first.
void TForm1::FormDropFiles(TObject*, const std::vector<TFilePath>& Files) {
    if (Files.empty())
        return;
    const auto again = [this, path = Files.front()] { FormDropFiles(nullptr, {path}); };
    if (!Waits(again) && MayGoOn(again))
        OpenPath(Files.front());
}

void TForm1::OpenRecentFile(const TFilePath& path) {
    const auto again = [this, path] { OpenRecentFile(path); };
    if (Waits(again) || !MayGoOn(again))
        return;
    if (const std::string why = WhyNotOpenable(path); !why.empty()) {
        if (ModalHost().AskYesNo(Application->Title(),
                                 "Cannot open file " + path.Display() + ": " + why +
                                     ".\n\nRemove it from the recent files?",
                                 TModalResult::mrYes) == TModalResult::mrYes)
            ForgetRecentFile(path);
        return;
    }
    OpenPath(path);
}

// Whether a command may drop the image's changes and go on; when the question's Yes saves
// behind the window, again runs once that save has succeeded.
bool TForm1::MayGoOn(const WaitingCommands::Command& again) {
    switch (MayDropChanges()) {
    case Outcome::Done:
        return true;
    case Outcome::Writing:
        work_.waiting.Add(again, true);
        return false;
    case Outcome::Failed:
        return false;
    }
    return false;
}

// A failed load leaves everything as it was, the file name and the image included, so that a
// following Save cannot write an empty image over the path that failed. The file's stamp is taken
// before the read, so that a change made while it is read is asked about afterwards.
void TForm1::OpenPath(const TFilePath& path) {
    if (Waits([this, path] { OpenPath(path); }))
        return;
    // A save of this file that ended part-way is rolled back before the file is read.
    for (const std::string& notice : RecoverInterruptedSaves(path))
        ShowMessage(notice);
    if (!MayOpenBeside(path))
        return;
    if (const std::optional<FoundJournal> journal = ChooseRecovery(path)) {
        OpenRecovering(path, *journal);
        return;
    }
    OpenFile(path);
}

// A file larger than a quarter of the memory now free is read from disk as its bytes are needed:
// its first page shows at once, and nothing is read behind the window.
void TForm1::OpenFile(const TFilePath& path) {
    const FileIdentity stamp = FileIdentity::AtPath(path.Native());
    std::unique_ptr<TRandomAccessFile> reader = OpenRandomAccess(path);
    if (reader->Size() > InMemoryOpenLimit()) {
        reader.reset();
        std::shared_ptr<FileBlockSource> source;
        try {
            source = std::make_shared<FileBlockSource>(path.Native());
        } catch (const std::system_error& error) {
            throw EFOpenError(path.Display(), SystemReason(error.code().value()));
        }
        ShowOpened(path, stamp, std::make_unique<EditedFile>(std::move(source)));
        return;
    }
    if (reader->Size() > BackgroundLimits().readInOneGo) {
        StartLoad(path, stamp, std::move(reader));
        return;
    }
    reader.reset();
    TMemoryStream loaded;
    loaded.LoadFromFile(path);
    const int64_t size = loaded.Size();
    ShowOpened(path, stamp,
               std::make_unique<EditedFile>(MemorySource::Adopting(loaded.Release(), size)));
}

void TForm1::ShowOpened(const TFilePath& path, const FileIdentity& stamp,
                        std::unique_ptr<EditedFile> file) {
    file->FileName = path;
    // The identity names the bytes read only when the file is still as it was before the read
    // began: a save writes just the changed ranges over a file of that identity.
    const std::optional<FileIdentity> now = IdentityOf(path.Native());
    if (now && stamp.Known() && now->SameContents(stamp))
        file->diskIdentity = now;
    WatchFile(*file);
    file->watch->Start(path, stamp);
    lastSearch_.ForgetHit();
    // The edit belonged to the image being replaced, and the user has been asked about it.
    state_.EditPending = false;
    std::unique_ptr<EditedFile> replaced = SwapFile(std::move(file));
    if (replaced)
        replaced->DropJournal(); // its changes were given up for this file
    ReleaseBehind(std::move(replaced));
    const int64_t size = state_.FileImage().Size();
    UpdateUndoItems();
    tr1->SetMax(size - 1);
    st1->SetPanelText(1, "Length : " + std::to_string(size));
    tr1->SetPosition(0);
    ShowFileAt(0);
    Sve1->SetEnabled(true);
    SaveAs1->SetEnabled(true);
    RememberRecentFile(path);
}

// The file just opened or saved is the one shown: its page drawn from start, its name in panel 0.
void TForm1::ShowFileAt(int64_t start) {
    state_.FileImage().SetPosition(start);
    CitescDinStream();
    st1->SetPanelText(0, "File : " + state_.FileName().Display());
    ShowHowHeld();
    ShowInsertMode();
}

void TForm1::ShowHowHeld() {
    if (state_.FileName().Empty())
        st1->SetPanelHint(0, "");
    else if (state_.File->onDemand)
        st1->SetPanelHint(0, "Read from disk as needed (the file is larger than a quarter of the "
                             "free memory)");
    else
        st1->SetPanelHint(0, "Held in memory");
}

void TForm1::WatchFile(EditedFile& file) {
    file.watch->SetOnNotify([this](TObject* sender) { FileWatchNotify(sender); });
    const auto named = [&file] {
        return file.FileName.Empty() ? std::string("the new document") : file.FileName.Display();
    };
    file.onJournalProblem = [this, named](const std::string& problem) {
        ShowInsertMode();
        ShowMessage("Unsaved changes to " + named() +
                    " cannot be kept for recovery after a crash: " + problem + ".");
    };
    file.onJournalKeptAgain = [this, named] {
        ShowInsertMode();
        ShowMessage("Unsaved changes to " + named() + " are kept for recovery again.");
    };
}

// The first page is read and shown by the designed steps; the rest follows on the worker, and
// until it is in, the file shown is only on loan: what it replaced is kept to put back.
void TForm1::StartLoad(const TFilePath& path, const FileIdentity& stamp,
                       std::unique_ptr<TRandomAccessFile> reader) {
    std::shared_ptr<MemorySource> bytes;
    try {
        bytes = std::make_shared<MemorySource>(reader->Size());
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    auto load = std::make_unique<TBackgroundLoad>(std::move(reader), bytes->Bytes());
    auto file = std::make_unique<EditedFile>(std::move(bytes));
    work_.load = std::move(load);
    KeepPrevious(SwapFile(nullptr));
    ShowOpened(path, stamp, std::move(file));
    const int64_t total = work_.load->Size();
    ShowProgress("Reading %p%", std::min(total, BackgroundLimits().chunk), total);
    work_.load->Start(
        [this, total](int64_t done) { ShowProgress("Reading %p%", done, total); },
        [this](const std::exception_ptr& error, bool cancelled) { LoadEnded(error, cancelled); });
}

void TForm1::LoadEnded(const std::exception_ptr& error, bool cancelled) {
    work_.load.reset();
    HideProgress();
    if (!error && !cancelled) {
        if (previous_)
            previous_->DropJournal();
        ReleaseBehind(std::move(previous_));
        RunWaiting();
        if (!Busy() && Active())
            AskAboutDiskChange(); // what another program did while the file was read
        return;
    }
    work_.waiting.Clear();
    RestorePrevious();
    ShowWaiting();
    if (error && !cancelled)
        std::rethrow_exception(error); // shown as Open's own error
}

// Ends a load at once, as a cancel would; what waited for it is dropped.
void TForm1::CancelLoad() {
    if (!work_.load)
        return;
    work_.load->Cancel();
    work_.load.reset();
    HideProgress();
    work_.waiting.Clear();
    RestorePrevious();
    ShowWaiting();
}

std::unique_ptr<EditedFile> TForm1::SwapFile(std::unique_ptr<EditedFile> file) {
    if (!state_.File)
        return std::exchange(state_.File, std::move(file));
    WindowShown& shown = state_.File->shown;
    shown.lastSearch = lastSearch_;
    shown.pageStart = state_.PageStart;
    shown.sliderMax = tr1->Max();
    shown.sliderPosition = tr1->Position();
    shown.panels.clear();
    for (int i = 0; i < st1->PanelCount(); ++i)
        shown.panels.push_back(st1->PanelText(i));
    shown.saveEnabled = Sve1->Enabled();
    shown.saveAsEnabled = SaveAs1->Enabled();
    return std::exchange(state_.File, std::move(file));
}

void TForm1::KeepPrevious(std::unique_ptr<EditedFile> file) {
    previous_ = std::move(file);
}

// The file the load replaced comes back as the window showed it.
void TForm1::RestorePrevious() {
    ReleaseBehind(std::exchange(state_.File, std::move(previous_)));
    ShowDocument();
}

// The file shown is drawn as its record of the window says: the slider, the page, the panels
// (as many as it names), the last search and the commands it allows.
void TForm1::ShowDocument() {
    const WindowShown& kept = state_.File->shown;
    UpdateUndoItems();
    lastSearch_ = kept.lastSearch;
    tr1->SetMax(kept.sliderMax);
    tr1->SetPosition(kept.sliderPosition);
    state_.FileImage().SetPosition(kept.pageStart);
    CitescDinStream();
    for (size_t i = 0; i < kept.panels.size(); ++i)
        st1->SetPanelText(static_cast<int>(i), kept.panels[i]);
    ShowHowHeld();
    ShowInsertMode();
    Sve1->SetEnabled(kept.saveEnabled);
    SaveAs1->SetEnabled(kept.saveAsEnabled);
}
