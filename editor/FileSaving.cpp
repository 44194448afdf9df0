// Saving: File > Save and Save As, the save behind the window, and the unsaved-changes question.
#include "editor/FileCommands.h"

#include "document/ByteSource.h"
#include "document/Document.h"
#include "editor/BackgroundWork.h"
#include "editor/Form1.h"
#include "platform/Application.h"
#include "platform/BackgroundJob.h"
#include "platform/FileDialog.h"
#include "platform/ModalHost.h"
#include "platform/RecentFiles.h"
#include "session/FileSession.h"
#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"
#include "storage/SafeSave.h"

#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace {
const char* const kWriteError = "Eroare scriere. Probabil fisierul este deja deschis !";

// What the system said of a failed save, where it said anything.
std::string ReasonOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& failed) {
        return failed.Reason();
    } catch (const std::system_error& failed) {
        return failed.code().message();
    } catch (...) {
    }
    return {};
}

// The designed message for every failure, the system's reason below it; after it, for a file
// that may be damaged, what the user must know: never that it is whole.
void ShowSaveFailure(const std::exception_ptr& error) {
    ShowMessage(kWriteError, ReasonOf(error));
    try {
        std::rethrow_exception(error);
    } catch (const EWriteNoticed& noticed) {
        ShowMessage(noticed.Notice());
    } catch (const SourceReadError& unread) {
        ShowMessage(std::string("The image could not be read to be written: ") + unread.what() +
                    ". Your changes are kept.");
    } catch (...) {
    }
}

void ShowSaveNotice(const std::string& notice) {
    if (!notice.empty())
        ShowMessage(notice);
}
} // namespace

void FileCommands::Save() {
    if (window_.Work().Deferred([this] { Save(); }))
        return;
    (void)SaveShown();
}

void FileCommands::SaveAs() {
    if (window_.Work().Deferred([this] { SaveAs(); }))
        return;
    (void)SaveShownAs();
}

// What the user typed into a cell is part of what is saved; a refused value saves nothing.
bool FileCommands::WritePendingEdit() {
    return !window_.State().EditPending || window_.WriteBack();
}

// The bytes read from a file that changed under the document are no longer the document's:
// nothing is written, and the user is asked what becomes of it.
bool FileCommands::MaySaveFromSource() {
    if (!Shown().SourceChanged())
        return true;
    AskAboutDiskChange();
    return false;
}

FileCommands::Outcome FileCommands::SaveShown() {
    if (!WritePendingEdit() || !MaySaveFromSource())
        return Outcome::Failed;
    if (!MayOverwrite())
        return Outcome::Failed;
    return SaveImage(Shown().Name());
}

FileCommands::Outcome FileCommands::SaveShownAs() {
    if (!WritePendingEdit() || !MaySaveFromSource())
        return Outcome::Failed;
    if (!window_.sa1->Execute())
        return Outcome::Failed;
    return SaveImage(window_.sa1->FileName());
}

// A large document is written behind the window, which stays live; it does not change meanwhile,
// since every command that would change it waits for the save to end. The file name becomes path
// only once the document is written there: a failed Save As changes nothing, so a later Save
// still writes the file the window names.
FileCommands::Outcome FileCommands::SaveImage(const TFilePath& path) {
    if (Shown().Doc().Size() > BackgroundLimits().writeInOneGo) {
        StartSave(path);
        return Outcome::Writing;
    }
    SaveOutcome outcome;
    try {
        outcome = Shown().SaveTo(path)({});
    } catch (const std::exception&) {
        ShowSaveFailure(std::current_exception());
        return Outcome::Failed;
    }
    SaveWritten(path, outcome);
    ShowSaveNotice(outcome.notice);
    return Outcome::Done;
}

void FileCommands::SaveWritten(const TFilePath& path, const SaveOutcome& outcome) {
    RememberRecentFile(path);
    Shown().Saved(path, outcome.saved);
    window_.ShowFile({.panels = {"File : " + path.Display()}});
}

void FileCommands::StartSave(const TFilePath& path) {
    BackgroundWork& work = window_.Work();
    const int64_t total = Shown().Doc().Size();
    work.ShowProgress("Writing %p%", 0, total);
    auto outcome = std::make_shared<SaveOutcome>();
    work.save = std::make_unique<TBackgroundJob>(
        [save = Shown().SaveTo(path), outcome](TBackgroundJob::TWorker& worker) {
            *outcome = save([&worker](int64_t done) { worker.Progress(done); });
        },
        [this, total](int64_t done) { window_.Work().ShowProgress("Writing %p%", done, total); },
        [this, path, outcome](const std::exception_ptr& error) {
            SaveEnded(error, path, *outcome);
        });
}

// What waited for the save runs after it, a failed one too: the edits must not be lost, and a
// close or an open asks its question again.
void FileCommands::SaveEnded(const std::exception_ptr& error, const TFilePath& path,
                             const SaveOutcome& outcome) {
    BackgroundWork& work = window_.Work();
    work.save.reset();
    work.HideProgress();
    if (error) {
        ShowSaveFailure(error);
        work.waiting.DropSuccessOnly();
    } else {
        SaveWritten(path, outcome);
        ShowSaveNotice(outcome.notice);
    }
    work.RunWaiting();
}

// Unsaved changes are never dropped without a question: Yes saves first, and a failed save keeps
// everything; No goes on; Cancel goes back. Writing: the save runs behind the window, and the
// caller goes on once it has succeeded.
FileCommands::Outcome FileCommands::MayDropChanges() {
    if (!window_.Modified())
        return Outcome::Done;
    const TFilePath& name = Shown().Name();
    const std::string question = name.Empty()
                                     ? std::string("Save changes?")
                                     : "Save changes to " + FileWrittenBy(name).Display() + "?";
    switch (ModalHost().AskYesNoCancel(Application->Title(), question)) {
    case TModalResult::mrYes:
        return name.Empty() ? SaveShownAs() : SaveShown();
    case TModalResult::mrNo:
        return Outcome::Done;
    default:
        return Outcome::Failed;
    }
}

bool FileCommands::MayOverwrite() {
    FileSession& shown = Shown();
    if (!(shown.Watch().Path() == shown.Name()) || !shown.Watch().ReplacedSinceStart())
        return true;
    // A link put in the file's place leads the save elsewhere: the question names where.
    const TFilePath written = FileWrittenBy(shown.Name());
    const std::string question =
        shown.Name().Display() + " has changed on disk since it was opened. " +
        (written == shown.Name() ? std::string("Overwrite it?")
                                 : "Overwrite " + written.Display() + ", which it leads to?");
    return ModalHost().AskYesNo(Application->Title(), question, TModalResult::mrNo) ==
           TModalResult::mrYes;
}

// Closing gives up a load, since the file being read holds nothing of the user's yet, unless an
// edit of it waits; it waits for a save.
bool FileCommands::MayClose() {
    if (endingBySignal_)
        return true; // the journal keeps the changes for the next start
    BackgroundWork& work = window_.Work();
    if (work.load && !work.waiting.HasEdits())
        CancelLoad();
    const auto again = [this] { window_.Close(); };
    const bool mayClose = !work.Deferred(again) && MayGoOn(again);
    if (mayClose)
        Shown().DropJournal(); // saved, unchanged, or given up by the user's choice
    return mayClose;
}
