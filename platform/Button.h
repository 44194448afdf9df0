// A push button with a caption and a click event.
#pragma once

#include "platform/Control.h"

class TButton : public TControl {
public:
    explicit TButton(TComponent* owner);
    std::string Caption() const;
    // Raises the click event as a click on the button does.
    void Click();
    void BindEvent(const std::string& event, const THandler& handler) override;

private:
    TNotifyEvent onClick_;
};
