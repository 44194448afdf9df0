#include "platform/qt/Font.h"

#include "platform/qt/Color.h"

#include <cmath>

int PointsToPixels(int points) {
    return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

int PixelsToPoints(int pixels) {
    return static_cast<int>(std::lround(pixels * 72.0 / 96.0));
}

void RegisterFontSubstitutions() {
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Arial", {"Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Lucida Console", {"DejaVu Sans Mono", "Liberation Mono"});
    QFont::insertSubstitutions("Roman", {"Liberation Serif", "DejaVu Serif"});
}

QFont DesignedFont(const TPropValue& fields, QFont font) {
    if (const TPropValue* name = fields.Field("Name"))
        font.setFamily(QString::fromStdString(name->AsText()));
    if (const TPropValue* height = fields.Field("Height"))
        font.setPixelSize(static_cast<int>(std::abs(height->AsInt())));
    if (const TPropValue* size = fields.Field("Size"))
        font.setPixelSize(PointsToPixels(static_cast<int>(size->AsInt())));
    if (const TPropValue* style = fields.Field("Style")) {
        font.setBold(style->Contains("fsBold"));
        font.setItalic(style->Contains("fsItalic"));
        font.setUnderline(style->Contains("fsUnderline"));
        font.setStrikeOut(style->Contains("fsStrikeOut"));
    }
    return font;
}

bool DesignedFontColor(const TPropValue& fields, QColor& color) {
    const TPropValue* value = fields.Field("Color");
    if (!value)
        return false;
    color = ColorFromValue(*value);
    return true;
}
