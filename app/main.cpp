// The program's entry: the start-up sequence. The command line is not read.
#include "editor/Form1.h"
#include "platform/Application.h"
#include "search/FindBytesForm.h"
#include "search/Form2.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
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
    Application->Run();
    return 0;
}
