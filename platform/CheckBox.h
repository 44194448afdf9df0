// A check box with a caption, its checked state and a click event raised on each change by the
// user (a click, Space, a screen reader's toggle).
#pragma once

#include "platform/Control.h"

class TCheckBox : public TControl {
public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const;
    // Sets the state without raising the click event.
    void SetChecked(bool checked);
    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    TNotifyEvent onClick_;
    bool setting_ = false;
};
