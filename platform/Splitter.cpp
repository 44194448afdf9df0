#include "platform/Splitter.h"

#include "platform/qt/ControlWidget.h"

TSplitter::TSplitter(TComponent* owner)
    : QFrame(), TControl(owner, std::make_unique<Face>(this, false)) {
    PublishControlProperties();
    Publish("Cursor", [this](const TPropValue& v) {
        setCursor(v.AsText() == "crVSplit" ? Qt::SplitVCursor : Qt::SplitHCursor);
    });
    Publish("MinSize", [](const TPropValue& v) { (void)v.AsInt(); });
}
