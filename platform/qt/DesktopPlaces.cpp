/*
 * Builds the rows of a places list in a fixed order: home, the user folders that exist, bookmarks,
 * mounted volumes, then the root. DesktopPlaces reads the two text sources and hands their bytes
 * to ReadBookmarks and ReadVolumes, which open no file themselves and so work on text from
 * anywhere. Folders travel as native bytes; only labels are decoded for display.
 */
#include "platform/qt/DesktopPlaces.h"

#include "platform/qt/QtFilePath.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>
#include <sys/stat.h>

namespace {

QString LastPart(const QByteArray& folder) {
    const QString text = QFile::decodeName(folder);
    const QString last = text.mid(text.lastIndexOf(u'/') + 1);
    // A path ending in a slash has an empty last part, so "/" is labelled "/" rather than left
    // blank.
    return last.isEmpty() ? text : last;
}

bool IsFolder(const QByteArray& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a folder counts as one.
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 1 MiB is read; a file that cannot be opened gives empty text instead of an error.
    return file.read(1 << 20);
}

QString ConfigFolder() {
    // A relative value is ignored, as if the variable were not set.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return QFile::decodeName(config);
    return QDir::homePath() + QStringLiteral("/.config");
}

// The table's escapes of a blank, a tab, a newline and a backslash (\040, \011, \012, \134).
QByteArray Unescaped(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash; if they are missing or not octal, it is
        // copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

} // namespace

std::vector<DesktopPlace> ReadBookmarks(const QByteArray& text) {
    std::vector<DesktopPlace> places;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray url = blank < 0 ? line : line.left(blank);
        const QString label =
            blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1)).trimmed();
        const std::optional<TFilePath> path = FilePathFromFileUrl(QUrl::fromEncoded(url.trimmed()));
        if (!path)
            continue;
        const QByteArray folder = QByteArray::fromStdString(path->Native());
        places.push_back(
            {DesktopPlace::Bookmark, label.isEmpty() ? LastPart(folder) : label, folder});
    }
    return places;
}

std::vector<DesktopPlace> ReadVolumes(const QByteArray& mounts) {
    std::vector<DesktopPlace> places;
    for (const QByteArray& line : mounts.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2)
            continue;
        // Unescaped only after the split, or a blank in the name would cut the field:
        // "/media/My\040Disk" becomes "/media/My Disk".
        const QByteArray point = Unescaped(fields[1]);
        if (point.startsWith("/media/") || point.startsWith("/run/media/"))
            places.push_back({DesktopPlace::Volume, LastPart(point), point});
    }
    return places;
}

std::vector<DesktopPlace> DesktopPlaces() {
    const QByteArray home = QFile::encodeName(QDir::homePath());
    std::vector<DesktopPlace> places{{DesktopPlace::Home, QObject::tr("Home"), home}};
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation,
                                QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation}) {
        const QByteArray folder = QFile::encodeName(QStandardPaths::writableLocation(location));
        // A location that resolves to home itself would repeat the first row.
        if (!folder.isEmpty() && folder != home && IsFolder(folder))
            places.push_back({DesktopPlace::UserFolder, LastPart(folder), folder});
    }
    for (DesktopPlace& place : ReadBookmarks(ReadSmallFile(ConfigFolder() + "/gtk-3.0/bookmarks")))
        places.push_back(std::move(place));
    for (DesktopPlace& place : ReadVolumes(ReadSmallFile(QStringLiteral("/proc/self/mounts"))))
        places.push_back(std::move(place));
    places.push_back({DesktopPlace::Root, QObject::tr("File System"), QByteArray("/")});
    return places;
}
