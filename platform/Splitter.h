// A splitter bar between aligned controls; here only its place and cursor matter.
#pragma once

#include "platform/Control.h"

class TSplitter : public TControl {
public:
    explicit TSplitter(TComponent* owner);
};
