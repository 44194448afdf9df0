/*
 * Carries operations on the application's window over to the main form, and does without when
 * there is none. Show and SetExStyle change the window's state first and then call
 * ApplyToMainForm, which derives the form's window type from it.
 */
#include "platform/win/ApplicationWindow.h"

#include "platform/Application.h"
#include "platform/Form.h"
#include "platform/qt/FormWindow.h"

HWND TApplicationWindow::Handle() {
    // Registered at the first request; a nonzero handle is then kept and reused.
    if (!handle_)
        handle_ = RegisterWindow(*this);
    return handle_;
}

std::string TApplicationWindow::Caption() const {
    return Application->Title();
}

bool TApplicationWindow::Iconic() const {
    const TForm* form = Application->MainForm();
    return form && WindowOf(*form).isMinimized();
}

void TApplicationWindow::Show(int command) {
    shown_ = command != SW_HIDE;
    TForm* form = Application->MainForm();
    if (form && shown_ && WindowOf(*form).isMinimized())
        WindowOf(*form).showNormal();
    ApplyToMainForm();
}

void TApplicationWindow::BringToTop() {
    if (TForm* main = Application->MainForm()) {
        FormWindow& form = WindowOf(*main);
        form.raise();
        form.activateWindow();
    }
}

void TApplicationWindow::SetExStyle(LONG style) {
    TWindowObject::SetExStyle(style);
    ApplyToMainForm();
}

// Linux desktops leave tool windows off the taskbar, so the main form becomes one while the
// application has no taskbar button.
void TApplicationWindow::ApplyToMainForm() {
    TForm* main = Application->MainForm();
    if (!main)
        return;
    FormWindow* form = &WindowOf(*main);
    const bool onTaskBar = shown_ && !(ExStyle() & WS_EX_TOOLWINDOW);
    const Qt::WindowType type = onTaskBar ? Qt::Window : Qt::Tool;
    if (form->windowType() == type)
        return;
    // setWindowFlags hides the window, so its visibility is read before the change and restored
    // after it.
    const bool visible = form->isVisible();
    // Replaces the type bits only; the form's other window flags stay.
    form->setWindowFlags((form->windowFlags() & ~Qt::WindowType_Mask) | type);
    if (visible)
        form->show();
}

TApplicationWindow& ApplicationWindow() {
    static TApplicationWindow window;
    // Registers the window, so merely asking for it is enough to give it a handle.
    window.Handle();
    return window;
}

void PublishApplicationWindow() {
    ApplicationWindow().ApplyToMainForm();
}
