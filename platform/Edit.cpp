#include "platform/Edit.h"

#include "platform/qt/ControlWidget.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"

#include <QKeyEvent>

#include <limits>

TEdit::TEdit(TComponent* owner)
    : QLineEdit(), TControl(owner, std::make_unique<Face>(this, false, QPalette::Base)) {
    PublishControlProperties();
    Publish("Text", [this](const TPropValue& v) { SetText(v.AsText()); });
    Publish("ReadOnly", [this](const TPropValue& v) { SetReadOnly(v.AsBool()); });
    // The designed edit box has no length limit; Qt's default would cut texts at 32767.
    setMaxLength(std::numeric_limits<int>::max());
}

std::string TEdit::Text() const {
    return QStringToAnsi(text());
}

void TEdit::SetText(const std::string& text) {
    setText(AnsiToQString(text));
}

void TEdit::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnKeyPress")
        onKeyPress_ = HandlerAs<TKeyPressEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}

std::string TEdit::TypedCharacters(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return "\r";
    return QStringToAnsi(event.text());
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (onKeyPress_) {
        for (char key : TypedCharacters(*event)) {
            Application->Dispatch([&] { onKeyPress_(this, key); });
            if (key == 0)
                return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
