// The program's open and save dialogs, each built once and kept with its folder and its listing.
// Building Qt's dialog and listing a large folder anew at every File > Open kept the window from
// answering for a tenth of a second and more; so each is built ahead, once the event loop has
// been idle a while after start-up, and its views and model are set to do their work in steps.
#pragma once

class QFileDialog;

enum class FileDialogKind { Open, Save };

// The dialog of that kind, built now unless it was built ahead. It lives until the application
// object is destroyed, or until the window it was last shown over is.
QFileDialog& KeptFileDialog(FileDialogKind kind);
// Hidden, a kept dialog does no work: its folder model stops watching, or every change to a
// folder it has listed would have it list and sort again behind the main window. Shown, it
// watches again, and lists anew each folder it shows that changed since it was listed; a folder
// that is gone gives way to the nearest one that is there.
void BeforeShowing(QFileDialog& dialog);
void AfterShowing(QFileDialog& dialog);
// Builds the dialog of that kind once the event loop has run idle for a while, one dialog at a
// time, unless it has been built by then.
void PrepareFileDialog(FileDialogKind kind);
