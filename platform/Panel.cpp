/*
 * Builds a frame with a raised bevel one pixel wide, which BevelOuter removes for "bvNone" and
 * restores for other text.
 */
#include "platform/Panel.h"

TPanel::TPanel(TComponent* owner) : QFrame(), TControl(owner, *this) {
    PublishControlProperties();
    Publish("BevelOuter", [this](const TPropValue& v) {
        setFrameStyle(v.AsText() == "bvNone" ? QFrame::NoFrame : QFrame::Panel | QFrame::Raised);
    });
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}
