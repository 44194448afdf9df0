/*
 * Measures a text by summing per-character advances and searches for the largest pixel size whose
 * sum stays within the room. PixelSize drops the cached tables when the base font changes, and
 * Width fills the table of a size on first use. Fits measures once more at the size PixelSize
 * returns, since that may be the smallest size without the text fitting.
 */
#include "platform/qt/TextFit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>

namespace {
constexpr int kTableChars = 128;
} // namespace

// A text's width is the sum of its characters' advances: the panels' texts are short runs of
// digits, letters and signs, which no shaping changes.
qreal TextFit::Width(const QFont& base, int pixels, const QString& text) {
    QFont sized(base);
    sized.setPixelSize(pixels);
    std::vector<qreal>& table = advances_[pixels];
    if (table.empty()) {
        const QFontMetricsF metrics(sized);
        for (int c = 0; c < kTableChars; ++c)
            table.push_back(metrics.horizontalAdvance(QChar(c)));
    }
    qreal width = 0;
    for (const QChar c : text)
        width += c.unicode() < kTableChars ? table[c.unicode()]
                                           : QFontMetricsF(sized).horizontalAdvance(c);
    return width;
}

int TextFit::PixelSize(const QFont& base, const QString& text, qreal room, int smallest) {
    if (base != font_) {
        font_ = base;
        advances_.clear();
    }
    const int designed = std::max(QFontInfo(base).pixelSize(), smallest);
    const qreal wide = std::max<qreal>(Width(base, designed, text), 1);
    // Width grows roughly in proportion to size, so the guess is scaled: 20 pixels, 100 wide, room
    // 60 gives 12. The loops then correct it pixel by pixel.
    int pixels = std::clamp(static_cast<int>(designed * room / wide), smallest, designed);
    while (pixels < designed && Width(base, pixels + 1, text) <= room)
        ++pixels;
    while (pixels > smallest && Width(base, pixels, text) > room)
        --pixels;
    return pixels;
}

bool TextFit::Fits(const QFont& base, const QString& text, qreal room, int smallest) {
    return Width(base, PixelSize(base, text, room, smallest), text) <= room;
}
