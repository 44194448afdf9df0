/*
 * Puts a Qt frame behind the panel, raised with a line of width 1 until the BevelOuter property
 * says otherwise.
 */
#include "platform/Panel.h"

#include "platform/qt/ControlWidget.h"

#include <QFrame>

TPanel::TPanel(TComponent* owner) : TControl(owner, std::make_unique<Face>(new QFrame)) {
    auto& frame = ControlWidgetAs<QFrame>(*this);
    PublishControlProperties();
    Publish("BevelOuter", [&frame](const TPropValue& v) {
        // Any text other than "bvNone" gives the raised frame.
        frame.setFrameStyle(v.AsText() == "bvNone" ? QFrame::NoFrame
                                                   : QFrame::Panel | QFrame::Raised);
    });
    frame.setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame.setLineWidth(1);
}
