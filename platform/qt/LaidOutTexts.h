// A cell's text laid out once and drawn again from its glyphs. Most cells of a page show one of a
// few hundred texts (a byte's digits), so a page is drawn without shaping each cell's text anew.
// The glyphs are the ones the grid's delegate lays out for the text (its stand-ins and their
// dimming included), so a cell drawn from here is the one the delegate draws, to the pixel.
#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;
class QPaintDevice;

struct LaidOutText {
    struct Run {
        QList<QGlyphRun> glyphs;
        bool dimmed = false; // stand-ins, drawn halfway towards the ground
    };
    std::vector<Run> runs;
    QSizeF natural; // the line's natural size, which the delegate aligns in the cell
    QRectF ink;     // where the glyphs may leave ink, from the layout's origin

    // Draws the text with its origin at at, in ink and its stand-ins in dim, cut at clip only
    // where its ink reaches past it. The painter's pen is left as it was.
    void Draw(QPainter& painter, QPointF at, const QColor& ink, const QColor& dim,
              const QRect& clip) const;

    // The text drawn once on its ground, to be copied where it goes (LaidOutTexts::DrawStamp).
    struct Stamp {
        QImage image;
        QPoint offset; // of the image's corner from the layout's origin
        QRgb ink = 0;
        QRgb dim = 0;
        QRgb ground = 0;
        int hints = 0;
    };
    mutable std::optional<Stamp> stamp;
};

class LaidOutTexts {
public:
    // text laid out in font on device as the delegate lays a cell's text out; the texts are kept
    // until the font, the direction or the device's resolution change, or until there are many.
    // A cell's code page text is read as the grid reads it.
    const LaidOutText& Of(const std::string& codePageText, const QFont& font,
                          Qt::LayoutDirection direction, QPaintDevice* device);
    const LaidOutText& Of(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                          QPaintDevice* device);

    // Draws text with its origin at at as a copy of it drawn once on ground, the colour that
    // lies beneath it: the same pixels at a fraction of the cost. False, having drawn nothing,
    // where a copy might not be the same to the pixel (a painter that scales or blends, a device
    // other than a raster image, a text the clip cuts) or where copies enough are kept.
    bool DrawStamp(const LaidOutText& text, QPainter& painter, QPoint at, const QColor& ink,
                   const QColor& dim, const QColor& ground, const QRect& clip);

private:
    void Keep(const QFont& font, Qt::LayoutDirection direction, QPaintDevice* device);
    static LaidOutText LayOut(const QString& text, const QFont& font, Qt::LayoutDirection direction,
                              QPaintDevice* device);

    QFont font_;
    Qt::LayoutDirection direction_ = Qt::LeftToRight;
    int dpiX_ = 0;
    int dpiY_ = 0;
    std::unordered_map<std::string, LaidOutText> byCodePage_;
    QHash<QString, LaidOutText> byText_;
    int stamps_ = 0; // of the texts kept
};
