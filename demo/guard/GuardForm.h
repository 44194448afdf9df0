// The guard demo's main window: it carries a companion component with the single-instance
// guard, the notification-area icon and taskbar hiding switched on, and reports the icon's
// clicks on its standard output, one line each, for whoever started it. Like the logic, it is
// written against platform/ alone; the demo's main watches the window through Qt.
#pragma once

#include "platform/Form.h"

class TAppInfo;

class TGuardForm : public TForm {
public:
    explicit TGuardForm(TComponent* owner);
    ~TGuardForm() override;

    TAppInfo* Guard;

    void GuardTryIconClick(TObject* Sender);
    void GuardTryIconRightClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);

protected:
    void BindComponents() override;

private:
    THandlerTable Handlers();
};

// Writes one line to the standard output at once.
void Report(const std::string& line);
