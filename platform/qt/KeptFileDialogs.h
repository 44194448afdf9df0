// The program's open and save dialogs, each built once and kept with its folder. Building a
// dialog at every File > Open kept the window from answering for a tenth of a second and more;
// so each is built ahead, once the event loop has been idle a while after start-up, and begins
// to read its folder then.
#pragma once

#include "platform/qt/FileChooser.h"

// The dialog of that kind, built now unless it was built ahead. It lives until the application
// object is destroyed, or until the window it was last shown over is.
FileChooser& KeptFileDialog(FileDialogKind kind);
// Hidden, a kept dialog does no work. Shown, it lists its folder anew, showing what it listed
// before until then; a folder that is gone gives way to the nearest one that is there.
void BeforeShowing(FileChooser& dialog);
void AfterShowing(FileChooser& dialog);
// Builds the dialog of that kind once the event loop has run idle for a while, one dialog at a
// time, unless it has been built by then.
void PrepareFileDialog(FileDialogKind kind);
