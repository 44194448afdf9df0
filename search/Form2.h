// The search dialog: finds a text in the main window's file image, forward from 255 bytes past
// the page start, and moves the main window's slider to the hit.
#pragma once

#include "platform/Form.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class TButton;
class TEdit;
class TForm1;

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* owner);
    ~TForm2() override;

    // Components, in declaration order.
    TEdit* s1;
    TButton* Button1;

    // Handlers, in declaration order.
    void Button1Click(TObject* Sender);
    void s1KeyPress(TObject* Sender, char& Key);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // Makes this the dialog of editor's Edit > Search and the searcher of its image. editor must
    // outlive the dialog or be detached first (Attach of another editor).
    void Attach(TForm1& editor);

private:
    THandlerTable Handlers();
    void BindComponents() override;
    bool EncodeInChosen(std::string& text);
    void ShowResult(std::optional<int64_t> hit, int64_t length);
    void ShowHit(int64_t offset, int64_t length);
    void ShowMiss();

    TForm1* editor_ = nullptr;
    // What a search behind the window looks at before it tells this dialog of its hit.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
