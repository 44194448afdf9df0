#include "platform/Settings.h"

#include <QSettings>

namespace {
QSettings Store() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "orlimo", "orlimo");
}
} // namespace

std::string ReadSetting(const std::string& key, const std::string& fallback) {
    const QVariant value = Store().value(QString::fromStdString(key));
    return value.isValid() ? value.toString().toStdString() : fallback;
}

void WriteSetting(const std::string& key, const std::string& text) {
    Store().setValue(QString::fromStdString(key), QString::fromStdString(text));
}
