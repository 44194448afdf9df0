/*
 * Wraps a QPushButton as a control: published setters carry the designed properties to it, and its
 * clicked signal runs the bound handler through the application's Dispatch, so an error is shown
 * and does not pass into Qt.
 */
#include "platform/Button.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/DesignedStyle.h"

#include <QPushButton>

TButton::TButton(TComponent* owner) : TControl(owner, std::make_unique<Face>(new QPushButton)) {
    auto& button = ControlWidgetAs<QPushButton>(*this);
    button.setStyle(DesignedStyle());
    PublishControlProperties();
    Publish("Caption",
            [&button](const TPropValue& v) { button.setText(AnsiToQString(v.AsText())); });
    Publish("Default", [&button](const TPropValue& v) { button.setDefault(v.AsBool()); });
    // In a dialog Qt makes push buttons auto-default, and one with the focus would then take Enter
    // from the button designed as Default.
    button.setAutoDefault(false);
    QObject::connect(&button, &QPushButton::clicked, &button, [this] { Click(); });
}

std::string TButton::Caption() const {
    return QStringToAnsi(ControlWidgetAs<QPushButton>(*this).text());
}

void TButton::Click() {
    if (onClick_)
        Application->Dispatch([this] { onClick_(this); });
}

void TButton::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnClick")
        onClick_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
