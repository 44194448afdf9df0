#include "platform/Button.h"

#include "platform/qt/ControlWidget.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/DesignedStyle.h"

TButton::TButton(TComponent* owner)
    : QPushButton(), TControl(owner, std::make_unique<Face>(this, false)) {
    setStyle(DesignedStyle());
    PublishControlProperties();
    Publish("Caption", [this](const TPropValue& v) { setText(AnsiToQString(v.AsText())); });
    Publish("Default", [this](const TPropValue& v) { setDefault(v.AsBool()); });
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

std::string TButton::Caption() const {
    return QStringToAnsi(text());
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
