// The program's entry: the start-up sequence, and the command line: a file to open at start,
// --help and --version.
#include "app/CommandLine.h"
#include "app/StartUp.h"
#include "editor/Form1.h"
#include "platform/Application.h"
#include "search/FindBytesForm.h"
#include "search/Form2.h"

#include <QApplication>

namespace {
std::vector<std::string> Words(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
} // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer before Qt, which needs a display, is started.
    if (const CommandLine early = ParseCommandLine(Words(argc, argv), false);
        early.action != CommandLine::Action::Run)
        return AnswerCommandLine(early);
    QApplication qtApplication(argc, argv);
    const CommandLine line = ParseCommandLine(Words(argc, argv), true);
    if (line.action != CommandLine::Action::Run)
        return AnswerCommandLine(line);
    // Wayland and the task bars match the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(ORLIMO_APP_ID));
    Application->Initialize();
    Application->SetHelpFile("No help for now, later");
    Application->SetTitle("Orlimo");
    TForm1* Form1 = nullptr;
    Application->CreateForm(Form1);
    TForm2* Form2 = nullptr;
    Application->CreateForm(Form2);
    Form2->Attach(*Form1);
    TFindBytesForm* FindBytesForm = nullptr;
    Application->CreateForm(FindBytesForm);
    FindBytesForm->Attach(*Form1);
    TellOfInterruptedSaves();
    if (line.file)
        OpenAtStart(*Form1, PathFromCommandLine(*line.file));
    Application->Run();
    return 0;
}
