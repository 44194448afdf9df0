// The file on disk: what other programs do to the open file is asked about once, the next time
// the window is active; Orlimo's own saves take the file they wrote in.
#include "editor/Form1.h"

#include "document/FileBlockSource.h"
#include "editor/EditedFile.h"
#include "platform/Application.h"
#include "platform/FileWatch.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"
#include "recovery/JournalFolder.h"
#include "storage/ReleaseBehind.h"
#include "storage/SafeSave.h"

#include <optional>
#include <string>
#include <utility>

void TForm1::FormActivate(TObject*) {
    AskAboutDiskChange();
}

// A file read from disk as needed is looked at on every notice, so that no read reaches a file
// another program has written to, even before the question comes.
void TForm1::FileWatchNotify(TObject*) {
    (void)SourceChanged();
    if (Active())
        AskAboutDiskChange();
}

// Not while the image is read or written behind the window: a save's own writes are no change,
// and a load asks once it is done.
void TForm1::AskAboutDiskChange() {
    if (askingAboutDisk_ || Busy())
        return;
    const bool sourceChanged = SourceChanged();
    const TDiskChange change = state_.File->watch->Check();
    if (change == TDiskChange::None && !sourceChanged)
        return;
    state_.File->watch->TakeIn();
    askingAboutDisk_ = true;
    struct Asked {
        bool& asking;
        ~Asked() { asking = false; }
    } asked{askingAboutDisk_};
    if (sourceChanged)
        AskAboutChangedSource();
    else if (change == TDiskChange::Gone)
        AskKeepImage();
    else
        AskReload();
}

// No keeps the image, and Save will ask before it overwrites the other program's file.
void TForm1::AskReload() {
    const TFilePath path = state_.File->watch->Path();
    const bool modified = Modified();
    const std::string question = path.Display() + " has changed on disk. " +
                                 (modified ? "Reload it and lose your changes?" : "Reload it?");
    if (ModalHost().AskYesNo(Application->Title(), question,
                             modified ? TModalResult::mrNo : TModalResult::mrYes) !=
        TModalResult::mrYes)
        return;
    const int64_t start = state_.PageStart;
    state_.EditPending = false;
    OpenPath(path);
    if (start < state_.FileImage().Size())
        tr1->SetPosition(start);
}

// Yes keeps the image, and Save writes it back to the path. A No that drops edits says so.
void TForm1::AskKeepImage() {
    const std::string question = state_.File->watch->Path().Display() +
                                 " has been deleted or moved. Keep the image?" +
                                 (Modified() ? " No closes it and loses your changes." : "");
    if (ModalHost().AskYesNo(Application->Title(), question, TModalResult::mrYes) !=
        TModalResult::mrYes)
        CloseImage();
}

bool TForm1::SourceChanged() const {
    return state_.File->onDemand && state_.File->onDemand->Changed();
}

// Nothing is lost whatever the answer: changes that fit the file as it now is are made on it
// again, and any others stay in their journal, offered at the file's next Open.
void TForm1::AskAboutChangedSource() {
    const TFilePath path = state_.FileName();
    const std::string changed =
        path.Display() +
        " has been changed on disk by another program. It is read from disk as needed, so it "
        "can no longer be shown or saved as it was opened.";
    const FileIdentity now = FileIdentity::AtPath(path.Native());
    const bool modified = Modified();
    const bool kept = state_.File->JournalWhole();
    if (!now.Known()) {
        // Changes that no journal holds stay in the window rather than go with it.
        if (modified && !kept) {
            ShowMessage(changed + " It is no longer there.");
            return;
        }
        ShowMessage(
            changed + " It is no longer there, and is closed" +
            (modified ? "; your changes are kept, to be offered when you open it again." : "."));
        CloseKeepingChanges();
        return;
    }
    const auto ask = [&](const std::string& question, TModalResult byDefault) {
        return ModalHost().AskYesNo(Application->Title(), changed + " " + question, byDefault) ==
               TModalResult::mrYes;
    };
    const std::string orKeep =
        " No closes it and keeps your changes, to be offered when you open it again.";
    if (!modified) {
        if (ask("Reload it? No closes it.", TModalResult::mrYes))
            ReloadWithChanges();
        else
            CloseImage();
    } else if (!kept) {
        // Without a journal the changes live only in this window: No leaves them there.
        if (ask("Reload it and lose your changes?", TModalResult::mrNo))
            ReloadWithChanges();
    } else if (now.size == state_.File->onDemand->Size()) {
        if (ask("Reload it and make your changes again on it as it now is?" + orKeep,
                TModalResult::mrYes))
            ReloadWithChanges();
        else
            CloseKeepingChanges();
    } else {
        if (ask("Its length has changed, so your changes no longer fit it. Reload it and lose "
                "your changes?" +
                    orKeep,
                TModalResult::mrNo)) {
            state_.File->DropJournal();
            ReloadWithChanges();
        } else {
            CloseKeepingChanges();
        }
    }
}

// The file is opened afresh, and the journal's changes are made on it as unsaved steps.
void TForm1::ReloadWithChanges() {
    std::optional<std::string> journalPath;
    if (Modified() && state_.File->JournalWhole()) {
        (void)WritePendingEdit();
        // Kept on disk: should the Open fail, the next one offers the changes.
        journalPath = state_.File->LetJournalGo();
        laidAside_.push_back(*journalPath);
    }
    const TFilePath path = state_.FileName();
    const int64_t start = state_.PageStart;
    state_.EditPending = false;
    OpenFile(path);
    if (journalPath)
        RecoverOnceWhole(*journalPath);
    if (start < state_.FileImage().Size())
        tr1->SetPosition(start);
}

void TForm1::CloseKeepingChanges() {
    if (Modified()) {
        (void)WritePendingEdit();
        if (const std::optional<std::string> journalPath = state_.File->LetJournalGo())
            laidAside_.push_back(*journalPath);
    }
    CloseImage();
}

// Back to the window as it starts, before any file was opened.
void TForm1::CloseImage() {
    state_.EditPending = false;
    auto empty = std::make_unique<EditedFile>();
    WatchFile(*empty);
    WindowShown& start = empty->shown;
    start.lastSearch = lastSearch_;
    start.lastSearch.ForgetHit();
    start.sliderMax = tr1->Max();
    start.panels = {"File :", "Length :", "Position :"};
    std::unique_ptr<EditedFile> closed = SwapFile(std::move(empty));
    closed->DropJournal(); // the user chose not to keep its image
    ReleaseBehind(std::move(closed));
    ShowDocument();
}

bool TForm1::MayOverwrite() {
    if (!(state_.File->watch->Path() == state_.FileName()) ||
        !state_.File->watch->ReplacedSinceStart())
        return true;
    // A link put in the file's place leads the save elsewhere: the question names where.
    const TFilePath written = FileWrittenBy(state_.FileName());
    const std::string question =
        state_.FileName().Display() + " has changed on disk since it was opened. " +
        (written == state_.FileName() ? std::string("Overwrite it?")
                                      : "Overwrite " + written.Display() + ", which it leads to?");
    return ModalHost().AskYesNo(Application->Title(), question, TModalResult::mrNo) ==
           TModalResult::mrYes;
}

void TForm1::WatchSavedFile() {
    state_.File->watch->Start(state_.FileName(), FileIdentity::AtPath(state_.FileName().Native()));
    state_.File->diskIdentity = IdentityOf(state_.FileName().Native());
}
