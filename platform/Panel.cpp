#include "platform/Panel.h"

#include "platform/qt/ControlWidget.h"

TPanel::TPanel(TComponent* owner) : QFrame(), TControl(owner, std::make_unique<Face>(this, false)) {
    PublishControlProperties();
    Publish("BevelOuter", [this](const TPropValue& v) {
        setFrameStyle(v.AsText() == "bvNone" ? QFrame::NoFrame : QFrame::Panel | QFrame::Raised);
    });
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}
