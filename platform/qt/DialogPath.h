// The path a file dialog's answer names. Qt's dialogs carry names as Unicode and leave out any
// name that is not valid UTF-8, so such a name comes back only as its lossy decoding (each bad
// byte a U+FFFD); this finds the native bytes that the user saw.
#pragma once

#include "storage/FilePath.h"

#include <QString>

// The offered path when the user accepted it as offered; otherwise the chosen name, with every
// lossy part matched to the one entry of its folder that decodes to it.
TFilePath FilePathFromDialog(const QString& chosen, const TFilePath& offered);
