// The start-up steps that the command line adds: the file it names opens once the window is up.
#pragma once

#include "storage/FilePath.h"

#include <string>

class TCompareForm;
class TForm1;

// The file named on the command line, its native bytes kept, made absolute against the working
// folder as the open dialog would give it.
TFilePath PathFromCommandLine(const std::string& word);

// Opens path in editor once the event loop runs, so once the window is up, as File > Open opens a
// chosen file; an error shows as File > Open's would.
void OpenAtStart(TForm1& editor, const TFilePath& path);

// Compares the file opened at start with path in the Compare window once the event loop runs,
// after the open has begun; an error shows as File > Compare With...'s would.
void CompareAtStart(TCompareForm& window, const TFilePath& path);

// Offers the unsaved changes that ended processes left, once the event loop runs.
void RecoverAtStart(TForm1& editor);
// Tells, once the event loop runs, what was done about saves that ended part-way when the
// program last ran (killed, or crashed): each file rolled back to its old contents, or where they
// are kept.
void TellOfInterruptedSaves();
