/*
 * Wraps a QLineEdit subclass as a component and converts between its Unicode text and the 8-bit
 * code page. Typed keys pass through the bound key handler before the line edit sees them, and
 * text changes go out through the change handler, both by way of Application->Dispatch.
 */
#include "platform/Edit.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

class TEdit::Widget : public QLineEdit {
public:
    // Runs while the TEdit is still under construction, so it may store the reference but not use
    // the control yet.
    explicit Widget(TEdit& edit) : edit_(edit) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (edit_.onKeyPress_) {
            for (char key : TypedCharacters(*event)) {
                Application->Dispatch([&] { edit_.onKeyPress_(&edit_, key); });
                // A key of 0 after the handler drops the whole event, including characters not yet
                // offered. Any other change to key has no effect, since the line edit receives the
                // original event.
                if (key == 0)
                    return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    // The typed characters of event in the 8-bit code page; empty for keys that type nothing.
    static std::string TypedCharacters(const QKeyEvent& event) {
        // Both Enter keys reach the handler as a carriage return.
        if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
            return "\r";
        return QStringToAnsi(event.text());
    }

    TEdit& edit_;
};

TEdit::TEdit(TComponent* owner)
    : TControl(owner, std::make_unique<Face>(new Widget(*this), QPalette::Base)) {
    PublishControlProperties();
    Publish("Text", [this](const TPropValue& v) { SetText(v.AsText()); });
    Publish("ReadOnly", [this](const TPropValue& v) { SetReadOnly(v.AsBool()); });
    // The designed edit box has no length limit; Qt's default would cut texts at 32767.
    Box().setMaxLength(std::numeric_limits<int>::max());
    // textChanged is emitted for SetText as well as for typing, so the handler also runs when the
    // program alters the text.
    QObject::connect(&Box(), &QLineEdit::textChanged, &Box(), [this] {
        if (onChange_)
            Application->Dispatch([this] { onChange_(this); });
    });
}

TEdit::Widget& TEdit::Box() const {
    return ControlWidgetAs<Widget>(*this);
}

// Keeps characters that the code page lacks, which Text() cannot.
std::string TEdit::Utf8Text() const {
    return Box().text().toStdString();
}

std::string TEdit::Text() const {
    return QStringToAnsi(Box().text());
}

void TEdit::SetText(const std::string& text) {
    Box().setText(AnsiToQString(text));
}

void TEdit::SetReadOnly(bool readOnly) {
    Box().setReadOnly(readOnly);
}

void TEdit::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnKeyPress")
        onKeyPress_ = HandlerAs<TKeyPressEvent>(handler, event);
    else if (event == "OnChange")
        onChange_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
