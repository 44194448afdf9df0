// Which open and save dialog the program shows: the desktop's, through its portal where one
// answers (the default), or always its own. The environment variable ORLIMO_FILE_DIALOG, or else
// the setting "FileDialog" in the program's settings file, says "desktop" or "own".
#pragma once

enum class FileDialogChoice { Desktop, Own };

FileDialogChoice ChosenFileDialog();
