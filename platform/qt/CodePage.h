// The one meeting point of 8-bit texts and Qt's Unicode: Windows-1252, every byte one character.
#pragma once

#include <QString>
#include <string>

// Each byte maps to exactly one character; the five bytes the code page leaves unassigned map to
// the C1 control characters of the same number, so the round trip is lossless.
QString AnsiToQString(const std::string& text);

// Characters outside the code page become "?".
std::string QStringToAnsi(const QString& text);
