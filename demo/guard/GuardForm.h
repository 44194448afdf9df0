// The guard demo's main window: it carries a companion component with the single-instance
// guard, the notification-area icon and taskbar hiding switched on, and reports what happens
// to it on its standard output, one line each, for whoever started it.
#pragma once

#include "platform/Form.h"

class TAppInfo;
class QSocketNotifier;

class TGuardForm : public TForm {
public:
    explicit TGuardForm(TComponent* owner);
    ~TGuardForm() override;

    TAppInfo* Guard;

    void GuardTryIconClick(TObject* Sender);
    void GuardTryIconRightClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    // Closes the window when the line "close" arrives on the standard input.
    void CloseOnRequest();

protected:
    void BindComponents() override;
    void changeEvent(QEvent* event) override;

private:
    THandlerTable Handlers();
    void ReadRequests();

    QSocketNotifier* requests_ = nullptr;
};

// Writes one line to the standard output at once.
void Report(const std::string& line);
