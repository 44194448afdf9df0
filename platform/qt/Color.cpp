/*
 * Turns colour numbers, system colour constants and colour names into QColor. System colours are
 * fixed values here, so they do not follow the desktop's palette.
 */
#include "platform/qt/Color.h"

#include "storage/Exceptions.h"

#include <QApplication>
#include <QPalette>

#include <map>

// Red sits in the lowest byte: 0xC08040 gives red 64, green 128, blue 192. Bits above the third
// byte are ignored.
QColor ColorFromWord(int64_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

QColor ColorFromTColor(TColor color) {
    switch (color) {
    case clWindow:
        return QColor(255, 255, 255);
    case clWindowText:
        return QColor(0, 0, 0);
    case clBtnFace:
        return QColor(240, 240, 240);
    default:
        return ColorFromWord(color & 0xFFFFFF);
    }
}

QColor ColorFromValue(const TPropValue& value) {
    if (value.kind == TPropValue::Kind::Int)
        return ColorFromWord(value.number);
    // Built once, on the first value that is not a number. Lookup is by exact spelling, case
    // included, and an unlisted name throws.
    static const std::map<std::string, QColor> named = {
        {"clBlack", QColor(0, 0, 0)},         {"clWhite", QColor(255, 255, 255)},
        {"clGray", QColor(128, 128, 128)},    {"clSilver", QColor(192, 192, 192)},
        {"clNavy", QColor(0, 0, 128)},        {"clBlue", QColor(0, 0, 255)},
        {"clBtnFace", QColor(240, 240, 240)}, {"clWindow", QColor(255, 255, 255)},
        {"clWindowText", QColor(0, 0, 0)},
    };
    const auto found = named.find(value.AsText());
    if (found == named.end())
        throw Exception("Invalid colour " + value.text);
    return found->second;
}
