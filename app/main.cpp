// The program's entry: the start-up sequence.
#include "editor/Form1.h"
#include "platform/Application.h"
#include "search/Form2.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    // Wayland and the task bars match the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORLIMO_APP_ID));
    QApplication::setApplicationVersion(QStringLiteral(ORLIMO_VERSION));
    Application->Initialize();
    Application->SetHelpFile("No help for now, later");
    Application->SetTitle("Orlimo");
    TForm1* Form1 = nullptr;
    Application->CreateForm(Form1);
    TForm2* Form2 = nullptr;
    Application->CreateForm(Form2);
    Form2->Attach(*Form1);
    Application->Run();
    return 0;
}
