#include "platform/qt/CellGlyphs.h"

#include "platform/qt/GridModel.h"

#include <QFontMetrics>

namespace {

// The middle dot that hex editors show for a byte without a printable character; the full stop
// where a font lacks even that.
QChar StandIn(const QFontMetrics& metrics) {
    return metrics.inFontUcs4(0x00B7) ? QChar(0x00B7) : QChar(u'.');
}

} // namespace

CellGlyphs GlyphsFor(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    CellGlyphs glyphs;
    glyphs.text.reserve(text.size());
    glyphs.dimmed.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() == GridModel::ContinuationMark) {
            glyphs.text.append(metrics.inFontUcs4(0x2026) ? QChar(0x2026) : QChar(u'-'));
            glyphs.dimmed.push_back(true);
            continue;
        }
        const bool drawable = c.isPrint() && !c.isSurrogate() && metrics.inFontUcs4(c.unicode());
        glyphs.text.append(drawable ? c : StandIn(metrics));
        glyphs.dimmed.push_back(!drawable);
    }
    return glyphs;
}
