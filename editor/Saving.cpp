#include "editor/Form1.h"

void TForm1::Sve1Click(TObject*) {}
void TForm1::SaveAs1Click(TObject*) {}
