// The file on disk: what other programs do to the open file is asked about once, the next time
// the window is active; Orlimo's own saves take the file they wrote in.
#include "editor/Form1.h"

#include "editor/EditedFile.h"
#include "platform/Application.h"
#include "platform/FileWatch.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/ReleaseBehind.h"
#include "platform/SafeSave.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"
#include "recovery/JournalFolder.h"

#include <utility>

void TForm1::FormActivate(TObject*) {
    AskAboutDiskChange();
}

void TForm1::FileWatchNotify(TObject*) {
    if (Active())
        AskAboutDiskChange();
}

// Not while the image is read or written behind the window: a save's own writes are no change,
// and a load asks once it is done.
void TForm1::AskAboutDiskChange() {
    if (askingAboutDisk_ || Busy())
        return;
    const TDiskChange change = state_.File->watch->Check();
    if (change == TDiskChange::None)
        return;
    state_.File->watch->TakeIn();
    askingAboutDisk_ = true;
    struct Asked {
        bool& asking;
        ~Asked() { asking = false; }
    } asked{askingAboutDisk_};
    if (change == TDiskChange::Gone)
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
    state_.File->watch->Start(state_.FileName(), TFileStamp::Of(state_.FileName()));
    state_.File->diskIdentity = IdentityOf(state_.FileName().Native());
}
