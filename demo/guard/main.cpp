// The guard demo: a small application, built from Orlimo's sources, whose companion component
// runs the single-instance guard and shows the notification-area icon. A second start raises
// or restores the first and ends.
//   orlimo_guard [title] [--minimized | --inactive]
// The title defaults to "Guard demo". --minimized starts the window minimized; --inactive lets
// another window take the focus after start-up. The line "close" on the standard input closes
// the window.
#include "GuardForm.h"
#include "platform/qt/FormWindow.h"

#include "platform/Application.h"
#include "platform/win/GlobalAtoms.h"

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <unistd.h>

namespace {

// Reports the window's restoring and activation, which the window itself has no event for.
class WindowReports : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            if ((change->oldState() & Qt::WindowMinimized) && !window->isMinimized())
                Report("restored");
        } else if (event->type() == QEvent::ActivationChange && window->isActiveWindow()) {
            Report("activated");
        }
        return false;
    }
};

// Closes the window when the line "close" arrives on the standard input.
void CloseOnRequest(TGuardForm& form) {
    auto* requests = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &WindowOf(form));
    QObject::connect(requests, &QSocketNotifier::activated, &WindowOf(form), [&form, requests] {
        char buffer[64];
        const ssize_t length = read(STDIN_FILENO, buffer, sizeof buffer);
        if (length <= 0)
            requests->setEnabled(false);
        else if (std::string(buffer, static_cast<size_t>(length)).find("close") !=
                 std::string::npos)
            form.Close();
    });
}

std::string AtomName(const std::string& title) {
    return "OnlyOne" + title.substr(0, 20);
}

void AfterStartUp(TGuardForm& form, const QString& mode) {
    if (mode == "--minimized")
        WindowOf(form).showMinimized();
    if (mode == "--inactive") {
        auto* other = new QWidget(nullptr, Qt::Window);
        other->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(&WindowOf(form), &FormWindow::Closed, other, &QWidget::close);
        other->show();
        other->activateWindow();
    }
    CloseOnRequest(form);
    QTimer::singleShot(100, [] { Report("ready"); });
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const std::string title = arguments.size() > 1 && !arguments[1].startsWith("--")
                                  ? arguments[1].toStdString()
                                  : "Guard demo";
    const QString mode = arguments.size() > 1 ? arguments.last() : QString();
    Application->Initialize();
    Application->SetTitle(title);
    TGuardForm* GuardForm = nullptr;
    Application->CreateForm(GuardForm);
    WindowOf(*GuardForm).installEventFilter(new WindowReports(&WindowOf(*GuardForm)));
    Report("references " + std::to_string(GlobalAtomReferences(AtomName(title).c_str())));
    QTimer::singleShot(0, [GuardForm, mode] { AfterStartUp(*GuardForm, mode); });
    Application->Run();
    Report("title " + Application->Title());
    return 0;
}
