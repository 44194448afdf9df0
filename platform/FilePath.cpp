/*
 * Builds a path from 8-bit text and renders one for display, going through Qt strings both ways.
 */
#include "platform/FilePath.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/QtFilePath.h"

#include <QFile>

TFilePath TFilePath::FromAnsi(const std::string& text) {
    return FilePathFromQString(AnsiToQString(text));
}

namespace {

bool IsControl(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

QString Escaped(QChar c) {
    switch (c.unicode()) {
    case '\n':
        return QStringLiteral("\\n");
    case '\t':
        return QStringLiteral("\\t");
    case '\r':
        return QStringLiteral("\\r");
    default:
        // Padded to two digits: character 7 becomes "\x07".
        return QStringLiteral("\\x") +
               QString::number(c.unicode(), 16).toUpper().rightJustified(2, '0');
    }
}

} // namespace

std::string TFilePath::Display() const {
    const QString name = FilePathToQString(*this);
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name)
        if (IsControl(c))
            shown += Escaped(c);
        else
            shown += c;
    // Converted only after the escaping, which tests Unicode values; the escapes themselves are
    // plain ASCII.
    return QStringToAnsi(shown);
}
