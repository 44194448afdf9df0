#include "search/FindBytesForm.h"

#include "editor/FindCommands.h"
#include "editor/Form1.h"
#include "find/BytePattern.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "platform/ModalHost.h"

TFindBytesForm::TFindBytesForm(TComponent* owner) : TForm(owner) {
    LoadDescription(":/forms/FindBytesForm.json", Handlers());
}

TFindBytesForm::~TFindBytesForm() {
    if (editor_)
        editor_->Finding().SetFindBytesDialog(nullptr);
}

THandlerTable TFindBytesForm::Handlers() {
    using namespace std::placeholders;
    return {
        {"Next1Click", TNotifyEvent(std::bind(&TFindBytesForm::Next1Click, this, _1))},
        {"Previous1Click", TNotifyEvent(std::bind(&TFindBytesForm::Previous1Click, this, _1))},
        {"Pattern1KeyPress",
         TKeyPressEvent(std::bind(&TFindBytesForm::Pattern1KeyPress, this, _1, _2))},
        {"FormCloseQuery",
         TCloseQueryEvent(std::bind(&TFindBytesForm::FormCloseQuery, this, _1, _2))},
    };
}

void TFindBytesForm::BindComponents() {
    BindField(Pattern1, "Pattern1");
    BindField(Hint1, "Hint1");
    BindField(Next1, "Next1");
    BindField(Previous1, "Previous1");
}

void TFindBytesForm::Attach(TForm1& editor) {
    if (editor_)
        editor_->Finding().SetFindBytesDialog(nullptr);
    editor_ = &editor;
    editor.Finding().SetFindBytesDialog(this);
}

void TFindBytesForm::Next1Click(TObject*) {
    Find(true);
}

void TFindBytesForm::Previous1Click(TObject*) {
    Find(false);
}

// Enter is Find Next; Escape closes the dialog, as it does a dialog of the desktop.
void TFindBytesForm::Pattern1KeyPress(TObject*, char& Key) {
    if (Key == '\r')
        Find(true);
    else if (Key == '\x1b')
        Close();
}

// As the Search dialog does, the dialog stays up until the search, its message included, is over,
// behind the window or not.
void TFindBytesForm::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = !searching_;
}

// A pattern that cannot be read is refused before anything is searched.
void TFindBytesForm::Find(bool forward) {
    if (searching_ || !editor_)
        return;
    const PatternReading reading = ReadBytePattern(Pattern1->Text());
    if (!reading.pattern) {
        ShowMessage(reading.refusal);
        return;
    }
    SetSearching(true);
    editor_->Finding().FindPatternFromCursor(*reading.pattern, forward,
                                             [this] { SetSearching(false); });
}

// The buttons are disabled for the whole search, as the Search dialog's Find button is.
void TFindBytesForm::SetSearching(bool searching) {
    searching_ = searching;
    Next1->SetEnabled(!searching);
    Previous1->SetEnabled(!searching);
}
