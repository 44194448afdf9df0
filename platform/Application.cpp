/*
 * Holds the one application object and the forms it owns. The first form adopted is the main one;
 * Run shows it and stays in Qt's event loop until its Closed signal or Terminate quits that loop,
 * then deletes the forms. Initialize clears the terminated mark, so it has to come before any
 * Terminate that should count.
 */
#include "platform/Application.h"
#include "platform/qt/FormWindow.h"

#include "platform/Form.h"
#include "platform/ModalHost.h"
#include "platform/qt/AccessibleFactory.h"
#include "platform/qt/Font.h"
#include "platform/qt/StalePress.h"
#include "platform/win/ApplicationWindow.h"
#include "storage/Exceptions.h"

#include <QApplication>
#include <QTimer>

#include <csignal>

namespace {
TApplication theApplication;
} // namespace

TApplication* Application = &theApplication;

void TApplication::Initialize() {
    // A write past the shell's file-size limit then fails like any other write (EFBIG) and is
    // reported, instead of the signal ending the program with every unsaved edit.
    std::signal(SIGXFSZ, SIG_IGN);
    RegisterFontSubstitutions();
    InstallAccessibleFactory();
    InstallStalePressFilter();
    terminated_ = false;
}

void TApplication::Adopt(TForm* form) {
    forms_.push_back(form);
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::Run() {
    if (!terminated_ && mainForm_) {
        // Queued, so the quit runs from the event loop after the code that emitted Closed has
        // returned.
        QObject::connect(&WindowOf(*mainForm_), &FormWindow::Closed, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        PublishApplicationWindow();
        mainForm_->Show();
        QApplication::exec();
    }
    DestroyForms();
}

HWND TApplication::Handle() const {
    return ApplicationWindow().Handle();
}

void TApplication::Terminate() {
    terminated_ = true;
    // A quit before the loop runs would be lost, so a timer leaves it for the loop to carry out.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TApplication::DestroyForms() {
    while (!forms_.empty()) {
        TForm* last = forms_.back();
        // Off the list before the delete, so the list never holds a freed form.
        forms_.pop_back();
        delete last;
    }
    mainForm_ = nullptr;
}

void TApplication::HandleException(const std::exception& error) {
    const auto* told = dynamic_cast<const Exception*>(&error);
    ShowMessage(error.what(), told ? told->Reason() : std::string());
}

void TApplication::HandleUnknown() {
    ShowMessage("Unknown error");
}
