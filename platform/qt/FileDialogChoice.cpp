#include "platform/qt/FileDialogChoice.h"

#include "platform/qt/ProgramSettings.h"

#include <QSettings>
#include <QString>

#include <cstdlib>

namespace {

FileDialogChoice Read(const QString& text) {
    return text.trimmed().compare(u"own", Qt::CaseInsensitive) == 0 ? FileDialogChoice::Own
                                                                    : FileDialogChoice::Desktop;
}

} // namespace

FileDialogChoice ChosenFileDialog() {
    if (const char* variable = std::getenv("ORLIMO_FILE_DIALOG"); variable && *variable)
        return Read(QString::fromLocal8Bit(variable));
    return Read(ProgramSettings()->value(QStringLiteral("FileDialog")).toString());
}
