// The application object: title, help file, the main form, the event loop, termination, and the
// error handling at every event dispatch, where an error ends the handler and is shown.
#pragma once

#include "platform/win/Windows.h"

#include <exception>
#include <string>
#include <vector>

class TForm;

class TApplication {
public:
    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string& helpFile) { helpFile_ = helpFile; }

    // Creates a form owned by the application; the first one created becomes the main form.
    template <class Form> void CreateForm(Form*& form) {
        form = new Form(nullptr);
        Adopt(form);
    }
    TForm* MainForm() const { return mainForm_; }
    // The application's hidden top-level window, captioned with the title.
    HWND Handle() const;

    // Shows the main form and dispatches events until it has closed; then frees the forms.
    void Run();
    // Asks the event loop to end as soon as it runs.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Shows the error's message in the simple message box.
    void HandleException(const std::exception& error);
    // Runs an event handler; an error ends it and is shown. Returns false when one was raised.
    template <class Handler> bool Dispatch(Handler&& handler) noexcept {
        try {
            handler();
            return true;
        } catch (const std::exception& error) {
            HandleException(error);
        } catch (...) {
            HandleUnknown();
        }
        return false;
    }

    // Frees the forms in reverse order of creation.
    void DestroyForms();

private:
    void Adopt(TForm* form);
    void HandleUnknown();

    std::string title_;
    std::string helpFile_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> forms_;
    bool terminated_ = false;
};

extern TApplication* Application;
