// Paths between Qt's Unicode file names and the native bytes the file system holds.
#pragma once

#include "storage/FilePath.h"

#include <QFile>
#include <QString>
#include <QUrl>

#include <optional>

inline TFilePath FilePathFromQString(const QString& name) {
    return TFilePath::FromNative(QFile::encodeName(name).toStdString());
}

inline QString FilePathToQString(const TFilePath& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.Native()));
}

// The local file a file URL names, as the file system's bytes: the path is percent-decoded to
// bytes, not to Unicode, so that a name that is no UTF-8 ("%FF") names its own file and not one
// whose name holds U+FFFD. None for another scheme, a host other than this one, a path that is
// not absolute, or a byte no name can hold: a NUL would cut the name short (and open another
// file), an encoded "/" would split it.
inline std::optional<TFilePath> FilePathFromFileUrl(const QUrl& url) {
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return std::nullopt;
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    const QByteArray native = QByteArray::fromPercentEncoding(encoded);
    if (!native.startsWith('/') || native.contains('\0') || native.count('/') != encoded.count('/'))
        return std::nullopt;
    return TFilePath::FromNative(native.toStdString());
}
