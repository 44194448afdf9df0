// Bytes that differ from the file as last opened or saved are drawn in the mark colour, in their
// cells and in the text column, in every mode, until saving, undoing or writing the original back.
#include "platform/qt/Widgets.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/QtPrinters.h"

#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/qt/MarkColor.h"

#include <QApplication>
#include <QImage>
#include <QPalette>

namespace {

class ChangeMarks : public EditingFixture {
protected:
    void Write(int col, int row, const std::string& text) {
        TypeInto(col, row, text);
        Select(19, 15);
    }
    // The byte cells of row 1 that are marked, as a string of 0 and 1, and the text column's
    // marks below them.
    std::string RowMarks() const {
        std::string cells;
        std::string text;
        for (int col = 1; col <= 19; ++col) {
            cells += form->Grid->CellMarks(col, 1) == TStringGrid::AllMarked ? '1'
                     : form->Grid->CellMarks(col, 1) == 0                    ? '0'
                                                                             : '?';
            text += (form->Grid->CellMarks(20, 1) >> (col - 1)) & 1 ? '1' : '0';
        }
        EXPECT_EQ(cells, text) << "the text column marks the same bytes";
        return cells;
    }
    QModelIndex Index(int col, int row) const {
        return WidgetOf(form->Grid)->model()->index(row - 1, col - 1);
    }
};

const std::string kNone(19, '0');

} // namespace

TEST_F(ChangeMarks, AWrittenByteIsMarkedInEveryModeUntilItIsSaved) {
    OpenBytes(Counting(19));
    EXPECT_EQ(RowMarks(), kNone);
    Write(3, 1, "41");
    for (TDisplayMode mode : {TDisplayMode::Hex, TDisplayMode::Dec, TDisplayMode::Char}) {
        ChooseMode(mode);
        EXPECT_EQ(RowMarks(), "0010000000000000000");
    }
    form->Sve1->Click();
    EXPECT_EQ(RowMarks(), kNone);
}

TEST_F(ChangeMarks, WritingTheOriginalBackOrUndoingClearsTheMark) {
    OpenBytes(Counting(19));
    Write(3, 1, "41");
    Write(3, 1, "02");
    EXPECT_EQ(RowMarks(), kNone);
    Write(5, 1, "41");
    form->Undo1->Click();
    EXPECT_EQ(RowMarks(), kNone);
    form->Redo1->Click();
    EXPECT_EQ(RowMarks(), "0000100000000000000");
}

TEST_F(ChangeMarks, UndoingPastASaveMarksWhatDiffersFromTheSavedFile) {
    OpenBytes(Counting(19));
    Write(1, 1, "41");
    form->Sve1->Click();
    form->Undo1->Click();
    EXPECT_EQ(RowMarks(), "1000000000000000000");
}

TEST_F(ChangeMarks, GrownBytesAreMarkedAndTheirMarksGoWithTheGrowth) {
    OpenBytes(Counting(10));
    Write(13, 1, "7E");
    EXPECT_EQ(RowMarks(), "0000000000111000000");
    form->Undo1->Click();
    EXPECT_EQ(RowMarks(), kNone);
}

// A dark red on the white cells, a light one where the ground is dark; either way readable.
TEST_F(ChangeMarks, TheMarkColourReadsOnLightAndDarkGrounds) {
    OpenBytes(Counting(19));
    Write(3, 1, "41");
    const QColor onWhite = WidgetOf(form->Grid)->MarkColor();
    EXPECT_GE(ContrastRatio(onWhite, Qt::white), 4.5);
    EXPECT_GT(onWhite.red(), 2 * std::max(onWhite.green(), onWhite.blue()));
    EXPECT_EQ(Index(3, 1).data(Qt::ForegroundRole).value<QColor>(), onWhite);
    EXPECT_FALSE(Index(4, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(Index(3, 1).data(Qt::AccessibleDescriptionRole).toString(), "changed");
    EXPECT_FALSE(Index(4, 1).data(Qt::AccessibleDescriptionRole).isValid());

    QPalette dark = WidgetOf(form->Grid)->palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    WidgetOf(form->Grid)->setPalette(dark);
    const QColor onDark = WidgetOf(form->Grid)->MarkColor();
    EXPECT_GE(ContrastRatio(onDark, QColor(30, 30, 30)), 4.5);
    EXPECT_GT(onDark.red(), onDark.green());
    EXPECT_EQ(Index(3, 1).data(Qt::ForegroundRole).value<QColor>(), onDark);
}

// What the window draws: the marked character of the text column in red, its neighbours not.
TEST_F(ChangeMarks, TheTextColumnDrawsOnlyTheMarkedCharacterInTheMarkColour) {
    OpenBytes(std::string(19, 'W'));
    Write(10, 1, "4D"); // "M", the tenth character
    Select(5, 5);
    QApplication::processEvents();
    const QImage shot = WidgetOf(form->Grid)->viewport()->grab().toImage();
    const QRect cell = WidgetOf(form->Grid)->visualRect(Index(20, 1));
    auto redColumns = [&](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor p = shot.pixelColor(x, y);
                if (p.red() > 100 && p.red() > 2 * p.green() && p.red() > 2 * p.blue()) {
                    ++count;
                    break;
                }
            }
        return count;
    };
    const int charWidth = QFontMetrics(WidgetOf(form->Grid)->font()).horizontalAdvance('W');
    ASSERT_GT(charWidth, 0);
    const int left = cell.left() + 3; // the focus frame's margin
    EXPECT_GT(redColumns(left + 9 * charWidth, left + 10 * charWidth), 0);
    EXPECT_EQ(redColumns(cell.left(), left + 9 * charWidth - 1), 0);
    EXPECT_EQ(redColumns(left + 10 * charWidth + 1, cell.right()), 0);
    const QRect byteCell = WidgetOf(form->Grid)->visualRect(Index(10, 1));
    EXPECT_GT(redColumns(byteCell.left(), byteCell.right()), 0);
}
