#include "editor/Form1.h"

#include "document/ByteSource.h"
#include "document/Document.h"
#include "editor/DocumentSave.h"
#include "editor/EditedFile.h"

#include "platform/Application.h"
#include "platform/BackgroundJob.h"
#include "platform/FileDialog.h"
#include "platform/ModalHost.h"
#include "platform/RecentFiles.h"
#include "platform/StatusBar.h"
#include "storage/BackgroundLimits.h"
#include "storage/SafeSave.h"

#include "storage/Exceptions.h"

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

void TForm1::Sve1Click(TObject*) {
    if (Waits([this] { Sve1Click(nullptr); }))
        return;
    (void)Save();
}

void TForm1::SaveAs1Click(TObject*) {
    if (Waits([this] { SaveAs1Click(nullptr); }))
        return;
    (void)SaveAs();
}

// What the user typed into a cell is part of what is saved; a refused value saves nothing.
bool TForm1::WritePendingEdit() {
    return !state_.EditPending || WriteBack();
}

// The bytes read from a file that changed under the image are no longer the image's: nothing is
// written, and the user is asked what becomes of the image.
bool TForm1::MaySaveFromSource() {
    if (!SourceChanged())
        return true;
    AskAboutDiskChange();
    return false;
}

TForm1::Outcome TForm1::Save() {
    if (!WritePendingEdit() || !MaySaveFromSource())
        return Outcome::Failed;
    if (!MayOverwrite())
        return Outcome::Failed;
    return SaveImage(state_.FileName());
}

TForm1::Outcome TForm1::SaveAs() {
    if (!WritePendingEdit() || !MaySaveFromSource())
        return Outcome::Failed;
    if (!sa1->Execute())
        return Outcome::Failed;
    return SaveImage(sa1->FileName());
}

// A large image is written behind the window, which stays live; it does not change meanwhile,
// since every command that would change it waits for the save to end. The file name becomes path
// only once the image is written there: a failed Save As changes nothing, so a later Save still
// writes the file the window names.
TForm1::Outcome TForm1::SaveImage(const TFilePath& path) {
    if (state_.FileImage().Size() > BackgroundLimits().writeInOneGo) {
        StartSave(path);
        return Outcome::Writing;
    }
    std::string notice;
    FileIdentity saved;
    try {
        notice = SaveDocument(state_.FileImage().Doc(), path, {}, OpenedFileAt(path), &saved,
                              state_.File->journal.get());
    } catch (const std::exception&) {
        ShowSaveFailure(std::current_exception());
        return Outcome::Failed;
    }
    SaveWritten(path, saved);
    ShowSaveNotice(notice);
    return Outcome::Done;
}

FileIdentity TForm1::OpenedFileAt(const TFilePath& path) const {
    const std::optional<FileIdentity>& identity = state_.File->diskIdentity;
    if (!(path == state_.FileName()) || !identity)
        return {};
    return *identity;
}

// The identity the save saw as it ended is the one kept, not one taken afterwards, which could
// already be another program's write.
void TForm1::SaveWritten(const TFilePath& path, const FileIdentity& saved) {
    state_.File->FileName = path;
    RememberRecentFile(path);
    state_.FileImage().Doc().MarkSaved();
    state_.File->DropJournal();
    WatchSavedFile();
    if (saved.Known())
        state_.File->diskIdentity = saved;
    ShowFileAt(state_.PageStart);
}

void TForm1::StartSave(const TFilePath& path) {
    const std::shared_ptr<Document> document = state_.FileImage().Shared();
    const int64_t total = document->Size();
    ShowProgress("Writing %p%", 0, total);
    auto notice = std::make_shared<std::string>();
    auto saved = std::make_shared<FileIdentity>();
    work_.save = std::make_unique<TBackgroundJob>(
        [document, path, notice, saved, opened = OpenedFileAt(path),
         journal = state_.File->journal](TBackgroundJob::TWorker& worker) {
            *notice = SaveDocument(
                *document, path, [&worker](int64_t done) { worker.Progress(done); }, opened,
                saved.get(), journal.get());
        },
        [this, total](int64_t done) { ShowProgress("Writing %p%", done, total); },
        [this, path, notice, saved](const std::exception_ptr& error) {
            saveNotice_ = std::move(*notice);
            SaveEnded(error, path, *saved);
        });
}

// What waited for the save runs after it, a failed one too: the edits must not be lost, and a
// close or an open asks its question again.
void TForm1::SaveEnded(const std::exception_ptr& error, const TFilePath& path,
                       const FileIdentity& saved) {
    work_.save.reset();
    HideProgress();
    if (error) {
        ShowSaveFailure(error);
        work_.waiting.DropSuccessOnly();
    } else {
        SaveWritten(path, saved);
        ShowSaveNotice(std::exchange(saveNotice_, {}));
    }
    RunWaiting();
}

bool TForm1::Modified() {
    return state_.FileImage().Doc().Modified() || PendingEditWouldChange();
}

// Unsaved changes are never dropped without a question: Yes saves first, and a failed save keeps
// everything; No goes on; Cancel goes back. Writing: the save runs behind the window, and the
// caller goes on once it has succeeded.
TForm1::Outcome TForm1::MayDropChanges() {
    if (!Modified())
        return Outcome::Done;
    const std::string question =
        state_.FileName().Empty()
            ? std::string("Save changes?")
            : "Save changes to " + FileWrittenBy(state_.FileName()).Display() + "?";
    switch (ModalHost().AskYesNoCancel(Application->Title(), question)) {
    case TModalResult::mrYes:
        return state_.FileName().Empty() ? SaveAs() : Save();
    case TModalResult::mrNo:
        return Outcome::Done;
    default:
        return Outcome::Failed;
    }
}
