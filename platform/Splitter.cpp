/*
 * Sets the cursor from its published name, horizontal unless that is crVSplit; MinSize is read and
 * dropped.
 */
#include "platform/Splitter.h"

TSplitter::TSplitter(TComponent* owner) : QFrame(), TControl(owner, *this) {
    PublishControlProperties();
    Publish("Cursor", [this](const TPropValue& v) {
        setCursor(v.AsText() == "crVSplit" ? Qt::SplitVCursor : Qt::SplitHCursor);
    });
    Publish("MinSize", [](const TPropValue& v) { (void)v.AsInt(); });
}
