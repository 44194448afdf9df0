// What the grid draws for every byte in every display mode: glyphs the font holds, never a box,
// while the cells' texts keep the bytes' characters.
#include "platform/qt/Widgets.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/QtPrinters.h"

#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/qt/CellGlyphs.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/GridDelegate.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <map>

namespace {

class Glyphs : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        OpenBytes(Counting(256));
    }

    void Choose(TMenuItem* mode) {
        mode->Click();
        QApplication::processEvents();
    }

    QImage GrabGrid() const {
        return WidgetOf(form->Grid)
            ->viewport()
            ->grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QRect CellRect(int col, int row) const {
        return WidgetOf(form->Grid)
            ->visualRect(WidgetOf(form->Grid)->model()->index(row - 1, col - 1));
    }
};

// The three channel differences are added, so on white a grey of 215 gives exactly 120 and is
// still ground, while 214 gives 123 and is ink. Faint smoothing at a glyph's edge is left out this
// way.
bool Inked(QRgb pixel, QRgb ground) {
    return std::abs(qRed(pixel) - qRed(ground)) + std::abs(qGreen(pixel) - qGreen(ground)) +
               std::abs(qBlue(pixel) - qBlue(ground)) >
           120;
}

// Taking the ground from the picture keeps the check free of any fixed colour. The rect must lie
// in the image and hold at least one pixel, or there is no maximum to read.
QRgb CommonestColour(const QImage& image, const QRect& rect) {
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(),
                            [](auto& a, auto& b) { return a.second < b.second; })
        ->first;
}

// The ink in rect forms a hollow upright rectangle, the shape a font draws for a character it
// lacks: taller than wide, each edge of the ink's bounds nearly all inked, its inside nearly empty.
bool ShowsABox(const QImage& image, const QRect& rect) {
    const QRgb ground = CommonestColour(image, rect);
    QRect ink;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (Inked(image.pixel(x, y), ground))
                ink |= QRect(x, y, 1, 1);
    // A blank cell leaves ink null, with width 0, and ends here. Ink 10 wide must be at least 12
    // tall to go on. The minimum height also keeps the core below at least 4 rows high.
    if (ink.width() < 4 || ink.height() < 10 || ink.height() < ink.width() * 1.2)
        return false;
    auto inkedAt = [&](int x, int y) { return Inked(image.pixel(x, y), ground); };
    auto share = [](int hits, int of) { return of > 0 ? double(hits) / of : 0.0; };
    int top = 0, bottom = 0, left = 0, right = 0, inside = 0;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        // Each column counts once if either of the two outermost rows is inked, so an outline that
        // is blurred or one pixel off still counts as an edge.
        top += inkedAt(x, ink.top()) || inkedAt(x, ink.top() + 1);
        bottom += inkedAt(x, ink.bottom()) || inkedAt(x, ink.bottom() - 1);
    }
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        left += inkedAt(ink.left(), y) || inkedAt(ink.left() + 1, y);
        right += inkedAt(ink.right(), y) || inkedAt(ink.right() - 1, y);
    }
    // Three pixels in from each side skips the outline itself. Ink 4 to 6 wide leaves no core: the
    // loops don't run, the area is zero or negative, and share answers 0.0, which counts as empty.
    const QRect core = ink.adjusted(3, 3, -3, -3);
    for (int y = core.top(); y <= core.bottom(); ++y)
        for (int x = core.left(); x <= core.right(); ++x)
            inside += inkedAt(x, y);
    // The comparison is strict: an edge 10 pixels long needs all 10 inked, since 9 of 10 is not
    // above 0.9, while one of 20 may miss a single pixel.
    return share(top, ink.width()) > 0.9 && share(bottom, ink.width()) > 0.9 &&
           share(left, ink.height()) > 0.9 && share(right, ink.height()) > 0.9 &&
           share(inside, core.width() * core.height()) < 0.3;
}

} // namespace

TEST_F(Glyphs, EveryCharacterDrawnInEveryModeIsInTheFont) {
    for (TMenuItem* mode : {form->Hex1, form->Dec1, form->Char1}) {
        Choose(mode);
        const QFont font = WidgetOf(form->Grid)->font();
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        for (int row = 1; row <= 15; ++row)
            for (int col = 1; col <= 20; ++col) {
                const CellGlyphs drawn = GlyphsFor(AnsiToQString(Cell(col, row)), font);
                for (const QChar c : drawn.text)
                    EXPECT_TRUE(c.isPrint() && raw.supportsCharacter(c))
                        << mode->Caption() << " col " << col << " row " << row << " U+" << std::hex
                        << int(c.unicode());
            }
    }
}

// The cells drawn from the texts laid out before are the ones the style and a layout of their own
// draw, to the pixel: in every mode, in the designed layout and in wide ones, with stand-ins in the
// text column, in another encoding, with the current cell and a selection drawn the long way.
TEST_F(Glyphs, APageDrawnFromTextsLaidOutBeforeIsTheSameToThePixel) {
    Open(MakeFile("page.bin", Counting(4096)));
    WindowOf(*form).show();
    // Drawn as the window draws it, on a raster image (where copies of texts drawn before are
    // taken), and as a grab draws it.
    QWidget& viewport = *WidgetOf(form->Grid)->viewport();
    const auto drawn = [&] {
        QImage image(viewport.size(), QImage::Format_ARGB32_Premultiplied);
        viewport.render(&image);
        return std::pair(image, GrabGrid());
    };
    const auto expectSame = [&](const std::string& what) {
        QApplication::processEvents();
        const auto [fast, fastGrab] = drawn();
        GridDelegate::drawEachCellAnew = true;
        const auto [anew, anewGrab] = drawn();
        GridDelegate::drawEachCellAnew = false;
        EXPECT_TRUE(fast == anew) << what << ": the page differs where cells are drawn fast";
        EXPECT_TRUE(fastGrab == anewGrab) << what << ": the grab differs";
        // Again, with the copies kept from the first time.
        EXPECT_TRUE(drawn().first == anew) << what << ": the page drawn again differs";
    };
    for (const char* layout : {"Row19", "Row64", "FitToWindow1"})
        for (TMenuItem* mode : {form->Hex1, form->Dec1, form->Char1}) {
            Choose(dynamic_cast<TMenuItem*>(form->FindComponent(layout)));
            Choose(mode);
            if (std::string(layout) == "FitToWindow1") {
                WindowOf(*form).resize(1300, 700);
                Choose(dynamic_cast<TMenuItem*>(form->FindComponent("Group4")));
            }
            expectSame(std::string(layout) + " " + mode->Caption());
        }
    form->tr1->SetPosition(250);
    form->SelectAll1->Click();
    expectSame("a selection");
    Choose(dynamic_cast<TMenuItem*>(form->FindComponent("Utf16Le1")));
    expectSame("UTF-16 LE");
    Choose(dynamic_cast<TMenuItem*>(form->FindComponent("Group1")));
    Choose(dynamic_cast<TMenuItem*>(form->FindComponent("Row19")));
}

TEST_F(Glyphs, BytesWithoutAPrintableCharacterAreDimmedStandIns) {
    Choose(form->Char1);
    const QFont font = WidgetOf(form->Grid)->font();
    for (int byte = 0; byte < 256; ++byte) {
        const CellGlyphs drawn = GlyphsFor(AnsiToQString(std::string(1, char(byte))), font);
        const bool control = byte < 32 || byte == 127 || byte == 0x81 || byte == 0x8D ||
                             byte == 0x8F || byte == 0x90 || byte == 0x9D || byte == 0xAD;
        ASSERT_EQ(drawn.dimmed.size(), 1u);
        EXPECT_EQ(drawn.dimmed[0], control) << byte;
    }
    // Byte 127 in the text column: the row of bytes 114 to 132 holds it at its 14th place.
    const CellGlyphs row7 = GlyphsFor(AnsiToQString(Cell(20, 7)), font);
    ASSERT_EQ(row7.text.size(), 19);
    EXPECT_TRUE(row7.dimmed[13]);
    EXPECT_EQ(row7.text.left(13), "rstuvwxyz{|}~");
}

TEST_F(Glyphs, CellTextsAndTheirAccessibleTextsKeepTheBytes) {
    Choose(form->Char1);
    EXPECT_EQ(Cell(2, 1), "\x01");
    EXPECT_EQ(Cell(20, 7).substr(13, 1), "\x7F");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(WidgetOf(form->Grid));
    ASSERT_NE(grid->tableInterface(), nullptr);
    EXPECT_EQ(grid->tableInterface()->cellAt(0, 1)->text(QAccessible::Name),
              "1: " + QString(QChar(1))); // the offset in Char view's decimal form
    form->Grid->SelectCell(2, 1);
    form->Copy1->Click();
    EXPECT_EQ(form->State().CellClipboard, "\x01");
}

TEST_F(Glyphs, CharViewOfEveryByteShowsNoBox) {
    Choose(form->Char1);
    form->Grid->SelectCell(20, 15); // the current cell's highlight away from the bytes
    const QImage image = GrabGrid();
    for (int byte = 0; byte < 256; ++byte) {
        // Nineteen bytes a row: byte 127 is at column 1 + 13 and row 1 + 6. The inset keeps pixels
        // at the cell's border from joining the ink's bounds.
        const QRect cell = CellRect(1 + byte % 19, 1 + byte / 19).adjusted(1, 1, -2, -2);
        EXPECT_FALSE(ShowsABox(image, cell)) << "byte " << byte;
    }
    // The text column is checked in the rows that hold bytes: 13 full rows make 247, and the last
    // 9 bytes are in row 14.
    for (int row = 1; row <= 14; ++row)
        EXPECT_FALSE(ShowsABox(image, CellRect(20, row).adjusted(1, 1, -2, -2))) << row;
}

// The check itself: it finds the box that the font draws for a character it lacks.
TEST_F(Glyphs, TheBoxCheckFindsTheFontsMissingGlyph) {
    Choose(form->Char1);
    const QRect cell = CellRect(2, 1);
    QImage image(cell.size() + QSize(1, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QGlyphRun missing;
    missing.setRawFont(QRawFont::fromFont(WidgetOf(form->Grid)->font()));
    missing.setGlyphIndexes({0});
    missing.setPositions({QPointF(3, cell.height() * 0.75)});
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(0, 0), missing);
    painter.end();
    EXPECT_TRUE(ShowsABox(image, image.rect().adjusted(1, 1, -2, -2)));
}
