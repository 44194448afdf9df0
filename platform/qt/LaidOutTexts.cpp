#include "platform/qt/LaidOutTexts.h"

#include "platform/qt/CellGlyphs.h"
#include "platform/qt/CodePage.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace {

// Far more than the texts of a page or two in any view, few enough to hold at once.
constexpr size_t kMostTexts = 8192;
// Copies are kept of a cell's few characters only, and of no more texts than a few pages show:
// at most some 4 MiB in all.
constexpr int kMostStampPixels = 1024;
constexpr int kMostStamps = 1024;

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
    stamps_ = 0;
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

bool LaidOutTexts::DrawStamp(const LaidOutText& text, QPainter& painter, QPoint at,
                             const QColor& ink, const QColor& dim, const QColor& ground,
                             const QRect& clip) {
    const QTransform& toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate || toDevice.dx() != std::floor(toDevice.dx()) ||
        toDevice.dy() != std::floor(toDevice.dy()) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!engine || engine->type() != QPaintEngine::Raster || !device ||
        device->devType() != QInternal::Image)
        return false;
    const QImage& target = *static_cast<const QImage*>(device);
    // A pixel about the glyphs' boxes for their antialiasing, cut at the clip: the image's edge
    // cuts the glyphs where the clip would.
    const QRect area = text.ink.toAlignedRect().adjusted(-1, -1, 1, 1) & clip.translated(-at);
    if (area.width() * area.height() > kMostStampPixels || target.devicePixelRatio() != 1.0 ||
        !ground.isValid() || ground.alpha() != 255)
        return false;
    if (area.isEmpty())
        return true;
    const int hints = static_cast<int>(painter.renderHints());
    LaidOutText::Stamp* stamp = text.stamp ? &*text.stamp : nullptr;
    if (!stamp || stamp->offset != area.topLeft() || stamp->image.size() != area.size() ||
        stamp->ink != ink.rgba() || stamp->dim != dim.rgba() || stamp->ground != ground.rgba() ||
        stamp->hints != hints || stamp->image.format() != target.format()) {
        if (!stamp && stamps_ >= kMostStamps)
            return false;
        QImage image(area.size(), target.format());
        image.fill(ground);
        QPainter onImage(&image);
        onImage.setRenderHints(painter.renderHints());
        // The glyphs stand as far from the image's pixels as from the target's: area's corner
        // and at are whole pixels.
        text.Draw(onImage, QPointF(-area.left(), -area.top()), ink, dim, image.rect());
        onImage.end();
        if (!stamp)
            ++stamps_;
        text.stamp = LaidOutText::Stamp{std::move(image), area.topLeft(), ink.rgba(),
                                        dim.rgba(),       ground.rgba(),  hints};
        stamp = &*text.stamp;
    }
    painter.drawImage(at + stamp->offset, stamp->image);
    return true;
}
