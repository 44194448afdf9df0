// The program's entry: the start-up sequence, and the command line: a file to open at start,
// --help, --version, --diff and --compare.
#include "app/CommandLine.h"
#include "app/DiffCommand.h"
#include "app/StartUp.h"
#include "bookmarkview/BookmarksForm.h"
#include "diffview/CompareForm.h"
#include "editor/FindReplaceCommands.h"
#include "editor/Form1.h"
#include "inspect/ChecksumsForm.h"
#include "inspect/InspectorForm.h"
#include "overview/StatisticsForm.h"
#include "overview/StringsForm.h"
#include "platform/Application.h"
#include "platform/EndSignals.h"
#include "search/FindBytesForm.h"
#include "search/FindReplaceForm.h"
#include "search/Form2.h"

#include <QApplication>

#include <cstddef>
#include <string>
#include <vector>

namespace {
std::vector<std::string> Words(int argc, char* argv[]) {
    return std::vector<std::string>(argv + 1, argv + argc);
}
} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> words = Words(argc, argv);
    // --help, --version and --diff answer before Qt, which needs a display, is started.
    if (const CommandLine early = ParseCommandLine(words, false);
        early.action == CommandLine::Action::Diff)
        return RunDiff(*early.file, *early.compareWith);
    else if (early.action != CommandLine::Action::Run)
        return AnswerCommandLine(early);
    // Qt sees the words before "--" and removes its options from them; both stay alive as long
    // as the application object, which keeps them.
    const size_t forQt = WordsForQt(words);
    int qtArgc = static_cast<int>(forQt) + 1;
    std::vector<char*> qtArgv(argv, argv + qtArgc);
    qtArgv.push_back(nullptr);
    QApplication qtApplication(qtArgc, qtArgv.data());
    std::vector<std::string> left = Words(qtArgc, qtArgv.data());
    left.insert(left.end(), words.begin() + static_cast<std::ptrdiff_t>(forQt), words.end());
    const CommandLine line = ParseCommandLine(left, true);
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
    TFindReplaceForm* FindReplaceForm = nullptr;
    Application->CreateForm(FindReplaceForm);
    FindReplaceForm->Attach(*Form1);
    Form1->FindReplace().SetShow([FindReplaceForm] { FindReplaceForm->Show(); });
    TInspectorForm* InspectorForm = nullptr;
    Application->CreateForm(InspectorForm);
    InspectorForm->Attach(*Form1);
    TChecksumsForm* ChecksumsForm = nullptr;
    Application->CreateForm(ChecksumsForm);
    ChecksumsForm->Attach(*Form1);
    TBookmarksForm* BookmarksForm = nullptr;
    Application->CreateForm(BookmarksForm);
    BookmarksForm->Attach(*Form1);
    TStatisticsForm* StatisticsForm = nullptr;
    Application->CreateForm(StatisticsForm);
    StatisticsForm->Attach(*Form1);
    TStringsForm* StringsForm = nullptr;
    Application->CreateForm(StringsForm);
    StringsForm->Attach(*Form1);
    TCompareForm* CompareForm = nullptr;
    Application->CreateForm(CompareForm);
    CompareForm->Attach(*Form1);
    EndOnSignals([Form1] { Form1->EndBySignal(); });
    TellOfInterruptedSaves();
    if (line.file)
        OpenAtStart(*Form1, PathFromCommandLine(*line.file));
    else
        RecoverAtStart(*Form1);
    if (line.compareWith)
        CompareAtStart(*CompareForm, PathFromCommandLine(*line.compareWith));
    Application->Run();
    return 0;
}
