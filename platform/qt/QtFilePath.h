// Paths between Qt's Unicode file names and the native bytes the file system holds.
#pragma once

#include "platform/FilePath.h"

#include <QFile>
#include <QString>

inline TFilePath FilePathFromQString(const QString& name) {
    return TFilePath::FromNative(QFile::encodeName(name).toStdString());
}

inline QString FilePathToQString(const TFilePath& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.Native()));
}
