// The file on disk: what other programs do to the open file is asked about once, the next time
// the window is active; Orlimo's own saves take the file they wrote in.
#include "editor/FileCommands.h"

#include "document/Document.h"
#include "editor/BackgroundWork.h"
#include "editor/Form1.h"
#include "platform/Application.h"
#include "platform/ModalHost.h"
#include "platform/TrackBar.h"
#include "session/FileSession.h"

#include <optional>
#include <string>
#include <utility>

// A file read from disk as needed is looked at on every notice, so that no read reaches a file
// another program has written to, even before the question comes.
void FileCommands::FileWatchNotify() {
    (void)Shown().SourceChanged();
    if (window_.Active())
        AskAboutDiskChange();
}

// Not while the document is read or written behind the window: a save's own writes are no
// change, and a load asks once it is done.
void FileCommands::AskAboutDiskChange() {
    if (askingAboutDisk_ || window_.Work().Busy())
        return;
    const bool sourceChanged = Shown().SourceChanged();
    const DiskChange change = Shown().Watch().Check();
    if (change == DiskChange::None && !sourceChanged)
        return;
    Shown().Watch().TakeIn();
    askingAboutDisk_ = true;
    struct Asked {
        bool& asking;
        ~Asked() { asking = false; }
    } asked{askingAboutDisk_};
    if (sourceChanged)
        AskAboutChangedSource();
    else if (change == DiskChange::Gone)
        AskKeepImage();
    else
        AskReload();
}

// No keeps the document, and Save will ask before it overwrites the other program's file.
void FileCommands::AskReload() {
    const TFilePath path = Shown().Watch().Path();
    const bool modified = window_.Modified();
    const std::string question = path.Display() + " has changed on disk. " +
                                 (modified ? "Reload it and lose your changes?" : "Reload it?");
    if (ModalHost().AskYesNo(Application->Title(), question,
                             modified ? TModalResult::mrNo : TModalResult::mrYes) !=
        TModalResult::mrYes)
        return;
    const int64_t start = window_.State().PageStart;
    window_.State().EditPending = false;
    OpenPath(path);
    if (start < Shown().Doc().Size())
        window_.tr1->SetPosition(start);
}

// Yes keeps the document, and Save writes it back to the path. A No that drops edits says so.
void FileCommands::AskKeepImage() {
    const std::string question =
        Shown().Watch().Path().Display() + " has been deleted or moved. Keep the image?" +
        (window_.Modified() ? " No closes it and loses your changes." : "");
    if (ModalHost().AskYesNo(Application->Title(), question, TModalResult::mrYes) !=
        TModalResult::mrYes)
        CloseImage();
}

// Nothing is lost whatever the answer: changes that fit the file as it now is are made on it
// again, and any others stay in their journal, offered at the file's next Open.
void FileCommands::AskAboutChangedSource() {
    const std::string changed =
        Shown().Name().Display() +
        " has been changed on disk by another program. It is read from disk as needed, so it "
        "can no longer be shown or saved as it was opened.";
    const FileIdentity now = FileIdentity::AtPath(Shown().Name().Native());
    if (!now.Known())
        AskAboutMissingSource(changed);
    else
        AskAboutRewrittenSource(changed, now);
}

// Changes that no journal holds stay in the window rather than go with it.
void FileCommands::AskAboutMissingSource(const std::string& changed) {
    const bool modified = window_.Modified();
    if (modified && !Shown().JournalWhole()) {
        ShowMessage(changed + " It is no longer there.");
        return;
    }
    ShowMessage(
        changed + " It is no longer there, and is closed" +
        (modified ? "; your changes are kept, to be offered when you open it again." : "."));
    CloseKeepingChanges();
}

void FileCommands::AskAboutRewrittenSource(const std::string& changed, const FileIdentity& now) {
    const auto ask = [&](const std::string& question, TModalResult byDefault) {
        return ModalHost().AskYesNo(Application->Title(), changed + " " + question, byDefault) ==
               TModalResult::mrYes;
    };
    const std::string orKeep =
        " No closes it and keeps your changes, to be offered when you open it again.";
    if (!window_.Modified()) {
        if (ask("Reload it? No closes it.", TModalResult::mrYes))
            ReloadWithChanges();
        else
            CloseImage();
    } else if (!Shown().JournalWhole()) {
        // Without a journal the changes live only in this window: No leaves them there.
        if (ask("Reload it and lose your changes?", TModalResult::mrNo))
            ReloadWithChanges();
    } else if (now.size == Shown().SourceSize()) {
        if (ask("Reload it and make your changes again on it as it now is?" + orKeep,
                TModalResult::mrYes))
            ReloadWithChanges();
        else
            CloseKeepingChanges();
    } else if (ask("Its length has changed, so your changes no longer fit it. Reload it and "
                   "lose your changes?" +
                       orKeep,
                   TModalResult::mrNo)) {
        Shown().DropJournal();
        ReloadWithChanges();
    } else {
        CloseKeepingChanges();
    }
}

// The file is opened afresh, and the journal's changes are made on it as unsaved steps.
void FileCommands::ReloadWithChanges() {
    std::optional<std::string> journalPath;
    if (window_.Modified() && Shown().JournalWhole()) {
        (void)WritePendingEdit();
        // Kept on disk: should the Open fail, the next one offers the changes.
        journalPath = Shown().Close(true);
        laidAside_.push_back(*journalPath);
    }
    const TFilePath path = Shown().Name();
    const int64_t start = window_.State().PageStart;
    window_.State().EditPending = false;
    OpenFile(path);
    if (journalPath)
        RecoverOnceWhole(*journalPath);
    if (start < Shown().Doc().Size())
        window_.tr1->SetPosition(start);
}

void FileCommands::CloseKeepingChanges() {
    if (window_.Modified()) {
        (void)WritePendingEdit();
        if (const std::optional<std::string> journalPath = Shown().Close(true))
            laidAside_.push_back(*journalPath);
    }
    CloseImage();
}

// Back to the window as it starts, before any file was opened.
void FileCommands::CloseImage() {
    window_.State().EditPending = false;
    LastSearch lastSearch = window_.LastFind();
    lastSearch.ForgetHit();
    const int64_t sliderMax = window_.tr1->Max();
    std::unique_ptr<FileSession> closed = std::exchange(window_.State().File, NewSession());
    (void)closed->Close(false); // the user chose not to keep its document
    ReleaseBehind(std::move(closed));
    window_.ShowFile({.lastSearch = lastSearch,
                      .sliderMax = sliderMax,
                      .sliderPosition = 0,
                      .pageStart = 0,
                      .panels = {"File :", "Length :", "Position :"},
                      .saveEnabled = false,
                      .saveAsEnabled = false});
}
