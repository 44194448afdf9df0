// A one-line edit box with its own font and the key-press event, raised for every typed character
// before the box handles it.
#pragma once

#include "platform/Control.h"

#include <QLineEdit>

class TEdit : public QLineEdit, public TControl {
public:
    explicit TEdit(TComponent* owner);

    std::string Text() const;
    void SetText(const std::string& text);
    // OnChange follows every change of the text, typed or set.
    // A read-only box shows its text to be selected and copied, not changed.
    void SetReadOnly(bool readOnly) { setReadOnly(readOnly); }

    void BindEvent(const std::string& event, const THandler& handler) override;

protected:
    // OnKeyPress sees each typed character first (Enter as character 13); the box then handles
    // the key as usual, unless the handler set the character to 0.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The typed characters of event in the 8-bit code page; empty for keys that type nothing.
    static std::string TypedCharacters(const QKeyEvent& event);

    TKeyPressEvent onKeyPress_;
};
