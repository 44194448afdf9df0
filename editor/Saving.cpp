#include "editor/Form1.h"

#include "platform/Application.h"
#include "platform/FileDialog.h"
#include "platform/ModalHost.h"
#include "platform/StatusBar.h"

namespace {
const char* const kWriteError = "Eroare scriere. Probabil fisierul este deja deschis !";
} // namespace

void TForm1::Sve1Click(TObject*) {
    (void)Save();
}

void TForm1::SaveAs1Click(TObject*) {
    (void)SaveAs();
}

// What the user typed into a cell is part of what is saved; a refused value saves nothing.
bool TForm1::WritePendingEdit() {
    return !state_.EditPending || WriteBack();
}

bool TForm1::Save() {
    if (!WritePendingEdit())
        return false;
    if (!MayOverwrite())
        return false;
    if (!SaveImage())
        return false;
    ShowFileAt(state_.PageStart);
    return true;
}

bool TForm1::SaveAs() {
    if (!WritePendingEdit())
        return false;
    if (!sa1->Execute())
        return false;
    state_.FileName = sa1->FileName();
    if (!SaveImage())
        return false;
    ShowFileAt(state_.PageStart);
    return true;
}

bool TForm1::SaveImage() {
    try {
        state_.FileImage->SaveToFile(state_.FileName);
    } catch (const std::exception&) {
        ShowMessage(kWriteError);
        return false;
    }
    changes_.Saved(state_.FileImage->Size());
    WatchSavedFile();
    return true;
}

bool TForm1::Modified() {
    return changes_.Differs(state_.FileImage->Size()) || PendingEditWouldChange();
}

// Unsaved changes are never dropped without a question: Yes saves first, and a failed save keeps
// everything; No goes on; Cancel goes back.
bool TForm1::MayDropChanges() {
    if (!Modified())
        return true;
    const std::string question = state_.FileName.Empty()
                                     ? std::string("Save changes?")
                                     : "Save changes to " + state_.FileName.Display() + "?";
    switch (ModalHost().AskYesNoCancel(Application->Title(), question)) {
    case TModalResult::mrYes:
        return state_.FileName.Empty() ? SaveAs() : Save();
    case TModalResult::mrNo:
        return true;
    default:
        return false;
    }
}
