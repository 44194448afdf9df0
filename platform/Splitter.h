// A splitter bar between aligned controls; here only its place and cursor matter.
#pragma once

#include "platform/Control.h"

#include <QFrame>

class TSplitter : public QFrame, public TControl {
public:
    explicit TSplitter(TComponent* owner);
};
