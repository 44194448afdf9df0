// A one-line edit box with its own font and the key-press event, raised for every typed character
// before the box handles it.
#pragma once

#include "platform/Control.h"

class TEdit : public TControl {
public:
    explicit TEdit(TComponent* owner);

    std::string Text() const;
    void SetText(const std::string& text);
    // The text as typed, in UTF-8, characters outside the code page included.
    std::string Utf8Text() const;
    // A read-only box shows its text to be selected and copied, not changed.
    void SetReadOnly(bool readOnly);

    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    // OnKeyPress sees each typed character first (Enter as character 13); the box then handles
    // the key as usual, unless the handler set the character to 0.
    class Widget;
    Widget& Box() const;

    TKeyPressEvent onKeyPress_;
    // Raised after each change of the text, typed or set.
    TNotifyEvent onChange_;
};
