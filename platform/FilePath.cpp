#include "platform/FilePath.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/QtFilePath.h"

#include <QFile>

TFilePath TFilePath::FromAnsi(const std::string& text) {
    return FilePathFromQString(AnsiToQString(text));
}

std::string TFilePath::Display() const {
    return QStringToAnsi(FilePathToQString(*this));
}
