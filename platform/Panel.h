// A panel: a raised, optionally coloured ground that holds other controls.
#pragma once

#include "platform/Control.h"

#include <QFrame>

class TPanel : public QFrame, public TControl {
public:
    explicit TPanel(TComponent* owner);
};
