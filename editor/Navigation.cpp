/*
 * The slider drives the page: its change is copied to the image's position before CitescDinStream
 * runs, and both click handlers call that again even when the step is refused.
 */
#include "editor/Form1.h"

#include "platform/ModalHost.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"

void TForm1::tr1Change(TObject*) {
    state_.FileImage().SetPosition(tr1->Position());
    st1->SetPanelText(2, std::to_string(tr1->Position()));
    CitescDinStream();
}

void TForm1::b2Click(TObject*) {
    const int64_t p = state_.FileImage().Position();
    const int64_t s = step1->Value();
    // From 90 in a 100-byte image, a step of 9 reaches the last byte and 10 gives Eof.
    if (state_.FileImage().Size() > p + s)
        tr1->SetPosition(tr1->Position() + s);
    else
        ShowMessage("Eof");
    CitescDinStream();
}

void TForm1::b1Click(TObject*) {
    const int64_t p = state_.FileImage().Position();
    const int64_t s = step1->Value();
    if (p - s < 0)
        ShowMessage("Top");
    else
        tr1->SetPosition(tr1->Position() - s);
    CitescDinStream();
}
