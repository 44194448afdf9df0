// Icons and type names for the file dialogs, taken from an entry's name and kind alone, so that
// browsing a folder never opens a file: Qt's own provider reads a file to tell its type, and the
// read of some files (in /proc, behind a FIFO) never returns.
// The dialogs ask for both on the user-interface thread for every row in view, so the answers
// are kept: by the part of the name from its first dot, which decides every "*.ext" pattern of
// the MIME database, for all names that no other kind of pattern could match.
#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QMutex>

class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
    // The same for a file known by its name alone, with no look at the file system.
    QIcon FileIcon(const QString& fileName) const { return KindOf(fileName).icon; }
    QString FileType(const QString& fileName) const { return KindOf(fileName).type; }
    // Reads the MIME database's patterns, a twentieth of a second's work: best begun on a thread
    // of its own ahead of the first answer, which otherwise waits for it.
    static void ReadPatterns();

private:
    struct Kind {
        QIcon icon;
        QString type;
    };
    Kind KindOf(const QString& fileName) const;

    mutable QMutex mutex_; // a provider may be asked from any thread
    mutable QHash<QString, Kind> bySuffix_;
    mutable QHash<QString, Kind> byMimeType_;
};
