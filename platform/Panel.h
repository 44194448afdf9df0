// A panel: a raised, optionally coloured ground that holds other controls.
#pragma once

#include "platform/Control.h"

class TPanel : public TControl {
public:
    explicit TPanel(TComponent* owner);
};
