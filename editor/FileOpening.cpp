// Opening: File > Open, Open Recent and a dropped file, the choice of memory or on-demand, and the
// load behind the window.
#include "editor/FileCommands.h"

#include "document/Document.h"
#include "document/MemorySource.h"
#include "editor/BackgroundWork.h"
#include "editor/Form1.h"
#include "editor/WatchOnDisk.h"
#include "platform/Application.h"
#include "platform/BackgroundLoad.h"
#include "platform/FileDialog.h"
#include "platform/ModalHost.h"
#include "platform/RecentFiles.h"
#include "recovery/JournalFolder.h"
#include "session/FileSession.h"
#include "session/OpenSession.h"
#include "storage/BackgroundLimits.h"
#include "storage/SafeSave.h"

#include <utility>

FileCommands::FileCommands(TForm1& window) : window_(window) {}

FileCommands::~FileCommands() = default;

FileSession& FileCommands::Shown() const {
    return *window_.State().File;
}

std::unique_ptr<FileSession> FileCommands::NewSession() {
    auto session = std::make_unique<FileSession>(WindowSessionServices());
    WatchFile(*session);
    return session;
}

void FileCommands::Open() {
    if (window_.Work().Deferred([this] { Open(); }))
        return;
    if (MayGoOn([this] { Open(); }) && window_.op1->Execute())
        OpenPath(window_.op1->FileName());
}

// A file dropped onto the window opens as File > Open would open it.
void FileCommands::OpenDropped(const TFilePath& path) {
    const auto again = [this, path] { OpenDropped(path); };
    if (!window_.Work().Deferred(again) && MayGoOn(again))
        OpenPath(path);
}

void FileCommands::OpenRecent(const TFilePath& path) {
    const auto again = [this, path] { OpenRecent(path); };
    if (window_.Work().Deferred(again) || !MayGoOn(again))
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

// Whether a command may drop the document's changes and go on; when the question's Yes saves
// behind the window, again runs once that save has succeeded.
bool FileCommands::MayGoOn(const WaitingCommands::Command& again) {
    switch (MayDropChanges()) {
    case Outcome::Done:
        return true;
    case Outcome::Writing:
        window_.Work().waiting.Add(again, true);
        return false;
    case Outcome::Failed:
        return false;
    }
    return false;
}

// A failed load leaves everything as it was, the file name and the document included, so that a
// following Save cannot write an empty document over the path that failed. The file's stamp is
// taken before the read, so that a change made while it is read is asked about afterwards.
void FileCommands::OpenPath(const TFilePath& path) {
    if (window_.Work().Deferred([this, path] { OpenPath(path); }))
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
void FileCommands::OpenFile(const TFilePath& path) {
    OpenedSession opened = OpenSession(path, WindowSessionServices());
    if (opened.readBehind)
        StartLoad(std::move(opened.session), std::move(opened.readBehind));
    else
        ShowOpened(std::move(opened.session));
}

void FileCommands::ShowOpened(std::unique_ptr<FileSession> file) {
    WatchFile(*file);
    const TFilePath path = file->Name();
    window_.LastFind().ForgetHit();
    WindowState& state = window_.State();
    // The edit belonged to the document being replaced, and the user has been asked about it.
    state.EditPending = false;
    std::unique_ptr<FileSession> replaced = std::exchange(state.File, std::move(file));
    if (replaced)
        replaced->DropJournal(); // its changes were given up for this file
    ReleaseBehind(std::move(replaced));
    const int64_t size = state.File->Doc().Size();
    window_.ShowFile({.sliderMax = size - 1,
                      .sliderPosition = 0,
                      .pageStart = 0,
                      .panels = {"File : " + path.Display(), "Length : " + std::to_string(size)},
                      .saveEnabled = true,
                      .saveAsEnabled = true});
    RememberRecentFile(path);
}

void FileCommands::WatchFile(FileSession& file) {
    file.Watch().SetOnNotify([this] { FileWatchNotify(); });
    const auto named = [&file] {
        return file.Name().Empty() ? std::string("the new document") : file.Name().Display();
    };
    file.onJournalProblem = [this, named](const std::string& problem) {
        window_.ShowInsertMode();
        ShowMessage("Unsaved changes to " + named() +
                    " cannot be kept for recovery after a crash: " + problem + ".");
    };
    file.onJournalKeptAgain = [this, named] {
        window_.ShowInsertMode();
        ShowMessage("Unsaved changes to " + named() + " are kept for recovery again.");
    };
}

// The first page is read and shown by the designed steps; the rest follows on the worker, and
// until it is in, the file shown is only on loan: what it replaced is kept to put back.
void FileCommands::StartLoad(std::unique_ptr<FileSession> file,
                             std::unique_ptr<TRandomAccessFile> reader) {
    BackgroundWork& work = window_.Work();
    work.load = std::make_unique<TBackgroundLoad>(std::move(reader), file->Loaded()->Bytes());
    KeepPrevious();
    ShowOpened(std::move(file));
    const int64_t total = work.load->Size();
    work.ShowProgress("Reading %p%", std::min(total, BackgroundLimits().chunk), total);
    work.load->Start(
        [this, total](int64_t done) { window_.Work().ShowProgress("Reading %p%", done, total); },
        [this](const std::exception_ptr& error, bool cancelled) { LoadEnded(error, cancelled); });
}

void FileCommands::LoadEnded(const std::exception_ptr& error, bool cancelled) {
    BackgroundWork& work = window_.Work();
    work.load.reset();
    work.HideProgress();
    if (!error && !cancelled) {
        if (previous_)
            previous_->DropJournal();
        ReleaseBehind(std::move(previous_));
        work.RunWaiting();
        if (!work.Busy() && window_.Active())
            AskAboutDiskChange(); // what another program did while the file was read
        return;
    }
    work.waiting.Clear();
    RestorePrevious();
    work.ShowWaiting();
    if (error && !cancelled)
        std::rethrow_exception(error); // shown as Open's own error
}

void FileCommands::CancelLoad() {
    BackgroundWork& work = window_.Work();
    if (!work.load)
        return;
    work.load->Cancel();
    work.load.reset();
    work.HideProgress();
    work.waiting.Clear();
    RestorePrevious();
    work.ShowWaiting();
}

void FileCommands::KeepPrevious() {
    previousView_ = window_.ViewShown();
    previous_ = std::move(window_.State().File);
}

// The file the load replaced comes back as the window showed it.
void FileCommands::RestorePrevious() {
    ReleaseBehind(std::exchange(window_.State().File, std::move(previous_)));
    window_.ShowFile(previousView_);
}
