/*
 * Turns a dialog's text into native path bytes, trying the offered path, then a plain encoding,
 * and reading folders only for parts that hold U+FFFD. Parts are resolved from left to right,
 * because each lookup needs the native bytes of the folder above.
 */
#include "platform/qt/DialogPath.h"

#include "platform/qt/QtFilePath.h"

#include <QFile>

#include <dirent.h>
#include <memory>

namespace {

constexpr QChar kReplacement(0xFFFD);

// The one entry of folder whose decoding is part; part's own encoding when there is not exactly
// one.
QByteArray EntryDecodingTo(const QByteArray& folder, const QString& part) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.isEmpty() ? "/" : folder),
                                                  ::closedir);
    QByteArray found;
    int matches = 0;
    // A second match settles that the name is ambiguous, so reading stops; a folder that cannot be
    // opened gives no match.
    while (dir && matches < 2) {
        const dirent* entry = ::readdir(dir.get());
        if (!entry)
            break;
        if (QFile::decodeName(entry->d_name) == part) {
            found = entry->d_name;
            ++matches;
        }
    }
    return matches == 1 ? found : QFile::encodeName(part);
}

} // namespace

TFilePath FilePathFromDialog(const QString& chosen, const TFilePath& offered) {
    if (!offered.Empty() && FilePathToQString(offered) == chosen)
        return offered;
    if (!chosen.contains(kReplacement))
        return FilePathFromQString(chosen);
    QByteArray native;
    const QStringList parts = chosen.split(QChar('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Taken before the slash is added: for "/a/b" it is empty at "a", which EntryDecodingTo
        // reads as the root, and "/a" at "b".
        const QByteArray folder = native;
        if (i > 0)
            native += '/';
        native += parts[i].contains(kReplacement) ? EntryDecodingTo(folder, parts[i])
                                                  : QFile::encodeName(parts[i]);
    }
    return TFilePath::FromNative(native.toStdString());
}
