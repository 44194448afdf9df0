#include "platform/qt/LaidOutTexts.h"

#include "platform/qt/CellGlyphs.h"
#include "platform/qt/CodePage.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {

// Far more than the texts of a page or two in any view, few enough to hold at once.
constexpr size_t kMostTexts = 8192;

} // namespace

void LaidOutText::Draw(QPainter& painter, QPointF at, const QColor& inkColour,
                       const QColor& dimColour, const QRect& clip) const {
    // A pixel about the glyphs' boxes for their antialiasing: inside the clip, cutting changes
    // nothing.
    const bool cut = !QRectF(clip).contains(ink.translated(at).adjusted(-1, -1, 1, 1));
    const QPen pen = painter.pen();
    if (cut) {
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
    }
    for (const Run& run : runs) {
        painter.setPen(run.dimmed ? dimColour : inkColour);
        for (const QGlyphRun& glyphs : run.glyphs)
            painter.drawGlyphRun(at, glyphs);
    }
    if (cut)
        painter.restore();
    else
        painter.setPen(pen);
}

void LaidOutTexts::Keep(const QFont& font, Qt::LayoutDirection direction, QPaintDevice* device) {
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    const bool same = font_ == font && font_.resolveMask() == font.resolveMask() &&
                      direction_ == direction && dpiX_ == dpiX && dpiY_ == dpiY;
    if (same && byCodePage_.size() + static_cast<size_t>(byText_.size()) < kMostTexts)
        return;
    byCodePage_.clear();
    byText_.clear();
    font_ = font;
    direction_ = direction;
    dpiX_ = dpiX;
    dpiY_ = dpiY;
}

const LaidOutText& LaidOutTexts::Of(const std::string& codePageText, const QFont& font,
                                    Qt::LayoutDirection direction, QPaintDevice* device) {
    Keep(font, direction, device);
    const auto found = byCodePage_.find(codePageText);
    if (found != byCodePage_.end())
        return found->second;
    return byCodePage_
        .emplace(codePageText, LayOut(AnsiToQString(codePageText), font, direction, device))
        .first->second;
}

const LaidOutText& LaidOutTexts::Of(const QString& text, const QFont& font,
                                    Qt::LayoutDirection direction, QPaintDevice* device) {
    Keep(font, direction, device);
    const auto found = byText_.constFind(text);
    if (found != byText_.constEnd())
        return *found;
    return *byText_.insert(text, LayOut(text, font, direction, device));
}

// As the delegate lays a text out: its glyphs and stand-ins on one unwrapped line, a format on
// each stand-in (formats split the shaping, so they are given here too).
LaidOutText LaidOutTexts::LayOut(const QString& text, const QFont& font,
                                 Qt::LayoutDirection direction, QPaintDevice* device) {
    LaidOutText laid;
    if (text.isEmpty())
        return laid;
    const CellGlyphs glyphs = GlyphsFor(text, font);
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat dim;
    dim.setForeground(Qt::gray);
    for (size_t i = 0; i < glyphs.dimmed.size(); ++i)
        if (glyphs.dimmed[i])
            formats.append({static_cast<int>(i), 1, dim});
    QTextLayout layout(glyphs.text, font, device);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(static_cast<int>(glyphs.text.size()));
    layout.endLayout();
    laid.natural = line.naturalTextRect().size();
    const auto count = static_cast<int>(glyphs.dimmed.size());
    for (int from = 0; from < count;) {
        const bool dimmed = glyphs.dimmed[static_cast<size_t>(from)];
        int to = from + 1;
        while (to < count && glyphs.dimmed[static_cast<size_t>(to)] == dimmed)
            ++to;
        laid.runs.push_back({layout.glyphRuns(from, to - from), dimmed});
        from = to;
    }
    for (const LaidOutText::Run& run : laid.runs)
        for (const QGlyphRun& glyphs : run.glyphs) {
            const QRawFont raw = glyphs.rawFont();
            const QList<quint32> indexes = glyphs.glyphIndexes();
            const QList<QPointF> positions = glyphs.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                laid.ink |= raw.boundingRect(indexes[i]).translated(positions[i]);
        }
    return laid;
}
