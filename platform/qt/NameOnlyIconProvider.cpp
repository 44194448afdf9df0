/*
 * Answers from two caches under one mutex, by suffix and by MIME type, and asks the MIME database
 * only when the suffix cannot decide. OtherPatterns sorts out the names for which a suffix is not
 * enough; those skip the suffix cache on reading and on writing, but still share the icon kept for
 * their type.
 */
#include "platform/qt/NameOnlyIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

namespace {

bool HasWildcard(QStringView text) {
    return text.contains(u'*') || text.contains(u'?') || text.contains(u'[');
}

// The MIME database's name patterns other than "*.ext": whole names ("Makefile"), beginnings
// ("README*") and the rest ("*.[1-9]", "*~"). Matched without regard to case, which can only
// send a name to the exact look-up that would not have needed it.
class OtherPatterns {
public:
    OtherPatterns() {
        QStringList rest;
        for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
            for (const QString& pattern : type.globPatterns()) {
                // "*.tar.gz" is left out, as the suffix key covers it; "*.[1-9]" has a wildcard
                // after the dot and goes on to the expression.
                if (pattern.startsWith(u"*.") && !HasWildcard(QStringView(pattern).mid(2)))
                    continue;
                if (!HasWildcard(pattern))
                    names_.insert(pattern.toLower());
                else if (pattern.endsWith(u'*') && !HasWildcard(QStringView(pattern).chopped(1)))
                    beginnings_.append(pattern.chopped(1).toLower());
                else
                    rest.append(QRegularExpression::wildcardToRegularExpression(pattern));
            }
        }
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
