// The guard demo: a small application, built from Orlimo's sources, whose companion component
// runs the single-instance guard and shows the notification-area icon. A second start raises
// or restores the first and ends.
//   orlimo_guard [title] [--minimized | --inactive]
// The title defaults to "Guard demo". --minimized starts the window minimized; --inactive lets
// another window take the focus after start-up. The line "close" on the standard input closes
// the window.
#include "GuardForm.h"

#include "platform/Application.h"
#include "platform/win/GlobalAtoms.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

std::string AtomName(const std::string& title) {
    return "OnlyOne" + title.substr(0, 20);
}

void AfterStartUp(TGuardForm& form, const QString& mode) {
    if (mode == "--minimized")
        form.showMinimized();
    if (mode == "--inactive") {
        auto* other = new QWidget(nullptr, Qt::Window);
        other->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(&form, &TForm::Closed, other, &QWidget::close);
        other->show();
        other->activateWindow();
    }
    form.CloseOnRequest();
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
    Report("references " + std::to_string(GlobalAtomReferences(AtomName(title).c_str())));
    QTimer::singleShot(0, [GuardForm, mode] { AfterStartUp(*GuardForm, mode); });
    Application->Run();
    Report("title " + Application->Title());
    return 0;
}
