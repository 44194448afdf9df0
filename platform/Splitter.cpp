/*
 * Makes a plain frame whose published Cursor picks the split cursor, the horizontal one unless the
 * text is "crVSplit"; MinSize is read and dropped.
 */
#include "platform/Splitter.h"

#include "platform/qt/ControlWidget.h"

#include <QFrame>

TSplitter::TSplitter(TComponent* owner) : TControl(owner, std::make_unique<Face>(new QFrame)) {
    PublishControlProperties();
    Publish("Cursor", [this](const TPropValue& v) {
        ControlWidget(*this).setCursor(v.AsText() == "crVSplit" ? Qt::SplitVCursor
                                                                : Qt::SplitHCursor);
    });
    Publish("MinSize", [](const TPropValue& v) { (void)v.AsInt(); });
}
