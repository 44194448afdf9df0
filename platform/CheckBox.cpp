/*
 * Wraps a QCheckBox as a control whose state changes from code through SetChecked or from the user
 * on the widget; setting_ tells the two apart, as Qt's toggled signal comes for both.
 */
#include "platform/CheckBox.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/DesignedStyle.h"

#include <QCheckBox>

TCheckBox::TCheckBox(TComponent* owner) : TControl(owner, std::make_unique<Face>(new QCheckBox)) {
    auto& box = ControlWidgetAs<QCheckBox>(*this);
    box.setStyle(DesignedStyle());
    PublishControlProperties();
    Publish("Caption", [&box](const TPropValue& v) { box.setText(AnsiToQString(v.AsText())); });
    Publish("Checked", [this](const TPropValue& v) { SetChecked(v.AsBool()); });
    QObject::connect(&box, &QCheckBox::toggled, &box, [this] {
        if (!setting_ && onClick_)
            Application->Dispatch([this] { onClick_(this); });
    });
}

bool TCheckBox::Checked() const {
    return ControlWidgetAs<QCheckBox>(*this).isChecked();
}

void TCheckBox::SetChecked(bool checked) {
    // The signal is delivered inside setChecked: checking an unchecked box runs the slot while
    // this is true, so no click is raised. An unchanged state emits nothing.
    setting_ = true;
    ControlWidgetAs<QCheckBox>(*this).setChecked(checked);
    setting_ = false;
}

void TCheckBox::BindEvent(const std::string& event, const THandler& handler) {
    if (event == "OnClick")
        onClick_ = HandlerAs<TNotifyEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
