/*
 * Converts between UTF-8, the code page and file paths, with a QString as the step between.
 */
#include "platform/AnsiText.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/QtFilePath.h"
#include "storage/FilePath.h"

std::optional<std::string> AnsiFromUtf8(const std::string& utf8) {
    const QString text = QString::fromStdString(utf8);
    std::string ansi = QStringToAnsi(text);
    // A character the code page lacks does not survive the way there and back.
    if (AnsiToQString(ansi) != text)
        return std::nullopt;
    return ansi;
}

std::string Utf8FromAnsi(const std::string& ansi) {
    return AnsiToQString(ansi).toStdString();
}

TFilePath FilePathFromAnsi(const std::string& text) {
    return FilePathFromQString(AnsiToQString(text));
}
