#include "editor/Form1.h"

#include "platform/FileDialog.h"
#include "platform/FileWatch.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"

void TForm1::Open1Click(TObject*) {
    if (!MayDropChanges() || !op1->Execute())
        return;
    OpenPath(op1->FileName());
}

// A file dropped onto the window opens as File > Open would open it; of several, the first.
void TForm1::FormDropFiles(TObject*, const std::vector<TFilePath>& Files) {
    if (Files.empty() || !MayDropChanges())
        return;
    OpenPath(Files.front());
}

// A failed load leaves everything as it was, the file name and the image included, so that a
// following Save cannot write an empty image over the path that failed. The file's stamp is taken
// before the read, so that a change made while it is read is asked about afterwards.
void TForm1::OpenPath(const TFilePath& path) {
    const TFileStamp stamp = TFileStamp::Of(path);
    auto loaded = std::make_unique<TMemoryStream>();
    loaded->LoadFromFile(path);
    fileWatch_->Start(path, stamp);
    lastSearch_.ForgetHit();
    state_.FileName = path;
    // The edit belonged to the image being replaced, and the user has been asked about it.
    state_.EditPending = false;
    state_.FileImage = std::move(loaded);
    changes_.Reset(state_.FileImage->Size());
    UpdateUndoItems();
    tr1->SetMax(state_.FileImage->Size() - 1);
    st1->SetPanelText(1, "Length : " + std::to_string(state_.FileImage->Size()));
    tr1->SetPosition(0);
    ShowFileAt(0);
    Sve1->SetEnabled(true);
    SaveAs1->SetEnabled(true);
}

// The file just opened or saved is the one shown: its page drawn from start, its name in panel 0.
void TForm1::ShowFileAt(int64_t start) {
    state_.FileImage->SetPosition(start);
    CitescDinStream();
    st1->SetPanelText(0, "File : " + state_.FileName.Display());
}
