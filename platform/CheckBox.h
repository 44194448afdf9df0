// A box the user ticks or clears, with its caption and the click event, raised on each change.
#pragma once

#include "platform/Control.h"

#include <QCheckBox>

#include <string>

class TCheckBox : public QCheckBox, public TControl {
public:
    explicit TCheckBox(TComponent* owner);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    TNotifyEvent onClick_;
};
