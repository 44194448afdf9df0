#include "platform/CheckBox.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/DesignedStyle.h"

TCheckBox::TCheckBox(TComponent* owner) : QCheckBox(), TControl(owner, *this) {
    setStyle(DesignedStyle());
    PublishControlProperties();
    Publish("Caption", [this](const TPropValue& v) { setText(AnsiToQString(v.AsText())); });
    Publish("Checked", [this](const TPropValue& v) { SetChecked(v.AsBool()); });
    connect(this, &QCheckBox::toggled, this, [this] {
        if (!setting_ && onClick_)
            Application->Dispatch([this] { onClick_(this); });
    });
}

void TCheckBox::SetChecked(bool checked) {
    setting_ = true;
    setChecked(checked);
    setting_ = false;
}

void TCheckBox::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnClick")
        onClick_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
