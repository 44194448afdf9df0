/*
 * Reads and writes text settings through the object ProgramSettings returns; the fallback is used
 * only when the key has no value at all.
 */
#include "platform/Settings.h"

#include "platform/qt/ProgramSettings.h"

#include <QSettings>

std::string ReadSetting(const std::string& key, const std::string& fallback) {
    const QVariant value = ProgramSettings()->value(QString::fromStdString(key));
    return value.isValid() ? value.toString().toStdString() : fallback;
}

void WriteSetting(const std::string& key, const std::string& text) {
    ProgramSettings()->setValue(QString::fromStdString(key), QString::fromStdString(text));
}
