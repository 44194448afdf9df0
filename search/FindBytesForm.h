// The Find Bytes dialog: takes a byte pattern ("7F 45 4C 46", "??" for any byte) and finds it in
// the main window's image after the cell cursor (Find Next) or before it (Find Previous).
#pragma once

#include "platform/Form.h"

class TButton;
class TEdit;
class TForm1;
class TLabel;

class TFindBytesForm : public TForm {
public:
    explicit TFindBytesForm(TComponent* owner);
    ~TFindBytesForm() override;

    // Components, in declaration order.
    TEdit* Pattern1;
    TLabel* Hint1;
    TButton* Next1;
    TButton* Previous1;

    // Handlers, in declaration order.
    void Next1Click(TObject* Sender);
    void Previous1Click(TObject* Sender);
    void Pattern1KeyPress(TObject* Sender, char& Key);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // Makes this the dialog of editor's Edit > Find Bytes. editor must outlive the dialog or be
    // detached first (Attach of another editor).
    void Attach(TForm1& editor);

private:
    THandlerTable Handlers();
    void BindComponents() override;
    void Find(bool forward);
    void SetSearching(bool searching);

    TForm1* editor_ = nullptr;
    bool searching_ = false;
};
