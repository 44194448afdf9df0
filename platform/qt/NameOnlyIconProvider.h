// Icons and type names for the file dialogs, taken from an entry's name and kind alone, so that
// browsing a folder never opens a file: Qt's own provider reads a file to tell its type, and the
// read of some files (in /proc, behind a FIFO) never returns.
#pragma once

#include <QFileIconProvider>

class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
