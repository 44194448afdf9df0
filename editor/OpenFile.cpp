#include "editor/Form1.h"

#include "platform/FileDialog.h"
#include "platform/Menu.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"

// A failed load leaves everything as it was, the file name and the image included, so that a
// following Save cannot write an empty image over the path that failed.
void TForm1::Open1Click(TObject*) {
    if (!MayDropChanges() || !op1->Execute())
        return;
    auto loaded = std::make_unique<TMemoryStream>();
    loaded->LoadFromFile(op1->FileName());
    state_.FileName = op1->FileName();
    state_.FileImage = std::move(loaded);
    changes_.Reset(state_.FileImage->Size());
    tr1->SetMax(state_.FileImage->Size() - 1);
    st1->SetPanelText(1, "Length : " + std::to_string(state_.FileImage->Size()));
    tr1->SetPosition(0);
    state_.FileImage->SetPosition(0);
    CitescDinStream();
    st1->SetPanelText(0, "File : " + state_.FileName);
    Sve1->SetEnabled(true);
    SaveAs1->SetEnabled(true);
}
