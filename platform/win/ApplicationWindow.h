// The application object's hidden top-level window: it carries the application's title as its
// caption and owns the taskbar button, which on Linux is the main form's. Hiding it, or giving
// it the tool-window style, takes the main form off the taskbar; restoring and raising it act
// on the main form.
#pragma once

#include "platform/win/WindowTable.h"

class TApplicationWindow : public TWindowObject {
public:
    HWND Handle();
    std::string Caption() const override;
    bool Visible() const override { return shown_; }
    bool Iconic() const override;
    void Show(int command) override;
    void BringToTop() override;
    void SetExStyle(LONG style) override;
    // Gives the main form the taskbar presence that the window's state asks for.
    void ApplyToMainForm();

private:
    HWND handle_ = 0;
    bool shown_ = true;
};

TApplicationWindow& ApplicationWindow();
// Lets the user's other applications find and act on this one's windows while the event loop
// runs, and gives the main form its taskbar presence.
void PublishApplicationWindow();
