#include "platform/qt/NameOnlyIconProvider.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

bool HasWildcard(QStringView text) {
    return text.contains(u'*') || text.contains(u'?') || text.contains(u'[');
}

// Every name pattern of the MIME database. The shared database's globs2 files hold them in a
// few kilobytes of text; asking Qt for every type's patterns loads the whole database's
// descriptions instead, some eight megabytes kept for the program's life. Qt's own database,
// where no shared one is installed, is asked.
QStringList AllNamePatterns() {
    const QStringList files = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                        QStringLiteral("mime/globs2"));
    QStringList patterns;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // A line is weight:type:pattern, flags after one more colon.
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const QStringList fields = line.split(u':');
            if (fields.size() >= 3 && !fields[2].isEmpty() && fields[2] != u"__NOGLOBS__")
                patterns.append(fields[2]);
        }
    }
    if (!files.isEmpty())
        return patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes())
        patterns.append(type.globPatterns());
    return patterns;
}

// The MIME database's name patterns other than "*.ext": whole names ("Makefile"), beginnings
// ("README*") and the rest ("*.[1-9]", "*~"). Matched without regard to case, which can only
// send a name to the exact look-up that would not have needed it.
class OtherPatterns {
public:
    OtherPatterns() {
        QStringList rest;
        for (const QString& pattern : AllNamePatterns()) {
            if (pattern.startsWith(u"*.") && !HasWildcard(QStringView(pattern).mid(2)))
                continue;
            if (!HasWildcard(pattern))
                names_.insert(pattern.toLower());
            else if (pattern.endsWith(u'*') && !HasWildcard(QStringView(pattern).chopped(1)))
                beginnings_.append(pattern.chopped(1).toLower());
            else
                rest.append(QRegularExpression::wildcardToRegularExpression(pattern));
        }
        rest.removeDuplicates();
        if (!rest.isEmpty())
            rest_ = QRegularExpression("(?:" + rest.join(")|(?:") + ")",
                                       QRegularExpression::CaseInsensitiveOption);
    }

    bool MayMatch(const QString& fileName) const {
        const QString lower = fileName.toLower();
        if (names_.contains(lower))
            return true;
        for (const QString& beginning : beginnings_)
            if (lower.startsWith(beginning))
                return true;
        // An empty expression would match every name and so switch the suffix cache off, hence the
        // test of the pattern.
        return rest_.isValid() && !rest_.pattern().isEmpty() && rest_.match(fileName).hasMatch();
    }

private:
    QSet<QString> names_;
    QStringList beginnings_;
    QRegularExpression rest_;
};

const OtherPatterns& Others() {
    // Built on the first call from whichever thread comes first; others arriving meanwhile wait
    // until it is complete.
    static const OtherPatterns patterns;
    return patterns;
}

} // namespace

void NameOnlyIconProvider::ReadPatterns() {
    Others();
}

NameOnlyIconProvider::Kind NameOnlyIconProvider::KindOf(const QString& fileName) const {
    // Cut at the first dot, not the last: "a.tar.gz" is kept under ".tar.gz" and cannot be
    // confused with "a.gz".
    const qsizetype dot = fileName.indexOf(u'.');
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot);
    const bool bySuffix = !Others().MayMatch(fileName);
    QMutexLocker lock(&mutex_);
    if (bySuffix) {
        if (const auto found = bySuffix_.constFind(suffix); found != bySuffix_.cend())
            return *found;
    }
    // MatchExtension goes by the name alone and never looks at the contents.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    auto known = byMimeType_.constFind(mime.name());
    // Suffixes of the same type share one entry, so the icon theme is searched once per type.
    if (known == byMimeType_.cend()) {
        const QIcon themed =
            QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
        known = byMimeType_.insert(mime.name(),
                                   {themed.isNull() ? QFileIconProvider::icon(File) : themed,
                                    mime.comment().isEmpty() ? mime.name() : mime.comment()});
    }
    // A name such as "README.txt", caught by "README*", must not be stored: its answer would then
    // be given for every other ".txt" file.
    if (bySuffix)
        bySuffix_.insert(suffix, *known);
    return *known;
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    if (info.isDir())
        return icon(Folder);
    return KindOf(info.fileName()).icon;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir())
        return QFileIconProvider::type(info);
    return KindOf(info.fileName()).type;
}
