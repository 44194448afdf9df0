#include "editor/Form1.h"

void TForm1::GridGetEditText(TObject*, int, int, std::string&) {}
void TForm1::GridSelectCell(TObject*, int, int, bool&) {}
void TForm1::GridExit(TObject*) {}
void TForm1::ScriuInStream() {}
void TForm1::Copy1Click(TObject*) {}
void TForm1::Paste1Click(TObject*) {}
