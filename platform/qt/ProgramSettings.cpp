/*
 * Opens the per-user INI settings anew at each call; the caller owns the object.
 */
#include "platform/qt/ProgramSettings.h"

#include <QSettings>

std::unique_ptr<QSettings> ProgramSettings() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("orlimo"), QStringLiteral("orlimo"));
}
