// What a screen reader hears, read in-process through Qt's accessibility interfaces: names,
// roles, values and texts, and a slider moved through the Value interface.
#include "platform/qt/ControlWidget.h"
#include "platform/qt/Widgets.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/QtPrinters.h"

#include "appinfo/AppInfo.h"
#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/Panel.h"
#include "platform/SpinEdit.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/qt/AccessibleNotices.h"
#include "search/FindBytesForm.h"
#include "search/Form2.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

namespace {

// Drives the real editor form and its dialogs in-process and checks what their accessibility
// interfaces report. A test changes the program through a control, a key or the interface itself,
// then reads back names, roles and values, and often the on-screen cells too, so both views must
// agree. Dialogs are examined inside the host.onModal callback, which runs while they are shown,
// so it has to be set before the menu click. The later tests also record the notices sent to
// screen readers and clear that record before the action they measure.
QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

// A null interface reads as "(none)", so a control without one fails as a plain name mismatch
// instead of crashing the test.
std::string Name(QAccessibleInterface* accessible) {
    return accessible ? accessible->text(QAccessible::Name).toStdString() : "(none)";
}

std::string Name(QObject* object) {
    return Name(Accessible(object));
}

using Accessibility = EditorFixture;

} // namespace

TEST_F(Accessibility, ControlsAreAnnouncedByWhatTheyAreOrWhatTheirCaptionSays) {
    const std::pair<QWidget*, const char*> expected[] = {
        {WidgetOf(form->Grid), "Bytes"},   {WidgetOf(form->tr1), "Position in file"},
        {WidgetOf(form->step1), "Step"},   {WidgetOf(form->b2), "Step forward"},
        {WidgetOf(form->b1), "Step back"}, {WidgetOf(form->st1), "Status"},
    };
    for (const auto& [widget, name] : expected)
        EXPECT_EQ(Name(widget), name) << widget->objectName().toStdString();
    // The spoken name and the caption are separate texts: naming the button for a screen reader
    // must change neither what it shows nor its object name.
    EXPECT_EQ(form->b2->Caption(), " >> "); // the caption stays on screen as designed
    EXPECT_EQ(WidgetOf(form->b2)->objectName(), "b2");

    // The dialog is never shown here, so its names have to be in place once the form is
    // constructed.
    TForm2 dialog(nullptr);
    EXPECT_EQ(Name(WidgetOf(dialog.s1)), "Search text");
    EXPECT_EQ(Name(WidgetOf(dialog.Button1)), "Find");
    EXPECT_EQ(Accessible(WidgetOf(dialog.Button1))->role(), QAccessible::Button);

    TFindBytesForm findBytes(nullptr);
    EXPECT_EQ(Name(WidgetOf(findBytes.Pattern1)), "Byte pattern");
}

TEST_F(Accessibility, StatusBarHasItsRoleAndItsPanelsReadAsTheirTexts) {
    QAccessibleInterface* bar = Accessible(WidgetOf(form->st1));
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    // ASSERT, because the children at 0 and 2 are dereferenced below; a lower bound, so further
    // panels do not break the test.
    ASSERT_GE(bar->childCount(), 3); // the designed three, and what the program adds
    EXPECT_EQ(bar->child(0)->role(), QAccessible::StaticText);
    EXPECT_EQ(Name(bar->child(0)), "File :");
    EXPECT_EQ(Name(bar->child(2)), "Position :");

    // The panel's name is its current text: the same child that read "Position :" reads "5" once
    // the slider moves.
    form->tr1->SetPosition(5);
    EXPECT_EQ(Name(bar->child(2)), "5");
}

TEST_F(Accessibility, GridHeadersReadAsTheirWordsTheCornerIncluded) {
    OpenBytes("AB");
    QAccessibleInterface* grid = Accessible(WidgetOf(form->Grid));
    EXPECT_EQ(grid->role(), QAccessible::Table);
    // Children run row by row over 21 columns and 16 rows, headers counted. Child 0 is the corner,
    // child 20 the last column header and child 21 the header of the first data row.
    ASSERT_EQ(grid->childCount(), 21 * 16);
    QAccessibleInterface* corner = grid->child(0);
    EXPECT_EQ(corner->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(Name(corner), "Position");
    EXPECT_EQ(Name(grid->child(1)), "0");
    EXPECT_EQ(Name(grid->child(20)), "String");
    EXPECT_EQ(Cell(20, 0), "        String"); // the screen keeps the designed header
    EXPECT_EQ(grid->child(21)->role(), QAccessible::RowHeader);
    EXPECT_EQ(Name(grid->child(21)), "00");
    QAccessibleTableInterface* table = grid->tableInterface();
    ASSERT_NE(table, nullptr);
    // The table interface leaves the headers out of its row and column numbers, unlike the child
    // index. Row 0, column 1 is thus the second byte, B, named "01: 42" in hex.
    QAccessibleInterface* byte = table->cellAt(0, 1);
    EXPECT_EQ(byte->role(), QAccessible::Cell);
    EXPECT_EQ(Name(byte), "01: 42");
    // Both numberings must meet: table cell (0, 1) lies in grid row 1 and column 2, so its child
    // index is 1 * 21 + 2 = 23.
    EXPECT_EQ(grid->indexOfChild(byte), 21 + 2);
    ASSERT_NE(byte->tableCellInterface(), nullptr);
    EXPECT_EQ(Name(byte->tableCellInterface()->columnHeaderCells().value(0)), "1");
    EXPECT_EQ(Name(byte->tableCellInterface()->rowHeaderCells().value(0)), "00");
    // Table column 19 is grid column 20, the text column, once the row header is left out.
    EXPECT_EQ(table->columnDescription(19), "String");
}

TEST_F(Accessibility, CellEditorIsNamedForItsCell) {
    OpenBytes(Counting(1000));
    form->tr1->SetPosition(500);
    WidgetOf(form->Grid)->setFocus();
    // Column 1, row 1 is the first byte of the page, so the editor opened there belongs to offset
    // 500, which is 1F4 in hex.
    form->Grid->SelectCell(1, 1);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F2);
    auto* editor = WidgetOf(form->Grid)->OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Name(editor), "Byte at offset 1F4");
    // The editor stays open while the view turns to decimal, so its name has to follow the view
    // and cannot be fixed when the editor opens.
    form->Dec1->Click();
    EXPECT_EQ(Name(editor), "Byte at offset 500");
}

TEST_F(Accessibility, StepReportsItsValueAsANumber) {
    QAccessibleValueInterface* step = Accessible(WidgetOf(form->step1))->valueInterface();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->currentValue().toInt(), 19);
    // The step box reports the whole 32-bit range, negative steps included, as the -7 written
    // below relies on.
    EXPECT_EQ(step->minimumValue().toInt(), INT32_MIN);
    EXPECT_EQ(step->maximumValue().toInt(), INT32_MAX);
    // Writing through the interface has to reach both the control's number and its shown text.
    step->setCurrentValue(-7);
    EXPECT_EQ(form->step1->Value(), -7);
    EXPECT_EQ(form->step1->Text(), "-7");
}

TEST_F(Accessibility, AboutBoxHidesItsDecorationsAndKeepsItsLabels) {
    std::vector<std::string> names;
    std::vector<QAccessible::Role> roles;
    host.onModal = [&](TForm& box) {
        TPanel* information = nullptr;
        // Takes the first panel among the box's components; later ones are passed over.
        for (TComponent* component : box.Components())
            if (auto* found = dynamic_cast<TPanel*>(component); found && !information)
                information = found;
        // A failed ASSERT in here leaves the lambda alone, not the test. The size check after the
        // click then stops the test before names is indexed.
        ASSERT_NE(information, nullptr);
        QAccessibleInterface* panel = Accessible(WidgetOf(information));
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < panel->childCount(); ++i) {
            names.push_back(Name(panel->child(i)));
            roles.push_back(panel->child(i)->role());
            // child and indexOfChild must be inverses, even though the hidden decorations are left
            // out of the numbering.
            EXPECT_EQ(panel->indexOfChild(panel->child(i)), i);
        }
    };
    form->About1->Click();
    ASSERT_EQ(names.size(), 11u); // the logo and ten labels, no band and no dot
    EXPECT_EQ(names[0], "Orlimo logo");
    EXPECT_EQ(roles[0], QAccessible::Graphic);
    EXPECT_EQ(names[1], "Orlimo Editor");
    EXPECT_EQ(names[7], "Product : Orlimo");
    for (size_t i = 1; i < roles.size(); ++i)
        EXPECT_EQ(roles[i], QAccessible::StaticText) << names[i];
}

// The slider moved by a screen reader moves the page ----------------------------------------

TEST_F(Accessibility, SliderMovedThroughItsValueInterfaceMovesThePage) {
    OpenBytes(Counting(1000));
    // Goes in the way a screen reader would, not through SetPosition, so the checks below show
    // that such a change moves the page as well as the slider.
    Accessible(WidgetOf(form->tr1))->valueInterface()->setCurrentValue(500);
    EXPECT_EQ(form->tr1->Position(), 500);
    EXPECT_EQ(Panel(2), "500");
    EXPECT_EQ(form->State().PageStart, 500);
    // Cell takes the column first: (0, 1) is the first row's header, 500 in hex, and (1, 1) the
    // byte there, 500 modulo 256 = 244, or F4.
    EXPECT_EQ(Cell(0, 1), "1F4");
    EXPECT_EQ(Cell(1, 1), "F4");
}

TEST_F(Accessibility, SliderOverAScaledRangeMovesThePageToTheScaledPosition) {
    constexpr int64_t kBeyond = 5'000'000'000; // a range as wide as a file over 2 GiB
    // Widens the slider alone; no file of that size is opened.
    form->tr1->SetMax(kBeyond);
    QAccessibleValueInterface* slider = Accessible(WidgetOf(form->tr1))->valueInterface();
    // The interface works in its own int range, which cannot hold 5,000,000,000, so its maximum
    // has to map to the end of the real range.
    slider->setCurrentValue(slider->maximumValue());
    EXPECT_EQ(form->tr1->Position(), kBeyond);
    EXPECT_EQ(Panel(2), std::to_string(kBeyond));
    EXPECT_EQ(form->State().PageStart, kBeyond);
    EXPECT_EQ(Cell(0, 1), "12A05F200");
    // Half the interface's range must land on exactly 2,500,000,000, itself beyond a 32-bit int,
    // so a position cut to 32 bits on the way would show.
    slider->setCurrentValue(slider->maximumValue().toInt() / 2);
    EXPECT_EQ(form->State().PageStart, kBeyond / 2);
    EXPECT_EQ(Panel(2), std::to_string(kBeyond / 2));
}

// Cells named by their offset, page moves and search hits told -----------------------------

namespace {

// One notice as it stood when it was sent. The texts are copies, because the object's name or
// description may have changed by the time a test looks.
struct Notice {
    QAccessible::Event type;
    std::string name; // of the object or child the notice is about
    std::string description;
};

// Hears what the stand-in tells screen readers, for the test's length.
class Notices {
public:
    // The listener holds this object's address, so the object must stay where it is; hence the
    // deleted copying. A copy's destructor would also remove the listener while the first object
    // still needed it.
    Notices() {
        SetAccessibleNoticeListener([this](QAccessibleEvent& event) {
            QAccessibleInterface* about = event.accessibleInterface();
            // An event without an interface is still recorded, with empty texts, so its type is
            // not lost.
            heard.push_back({event.type(),
                             about ? about->text(QAccessible::Name).toStdString() : "",
                             about ? about->text(QAccessible::Description).toStdString() : ""});
        });
    }
    // Removes the listener before the vector it writes to is gone.
    ~Notices() { SetAccessibleNoticeListener(nullptr); }
    Notices(const Notices&) = delete;
    Notices& operator=(const Notices&) = delete;

    // Names come in the order heard with repeats kept, so comparing the whole list also checks how
    // many notices were sent.
    std::vector<std::string> Names(QAccessible::Event type) const {
        std::vector<std::string> names;
        for (const Notice& notice : heard)
            if (notice.type == type)
                names.push_back(notice.name);
        return names;
    }

    std::vector<Notice> heard;
};

// Starts each test with 1000 counting bytes open, the grid focused and the cursor on offset 1.
class Telling : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        OpenBytes(Counting(1000));
        // The window has to be active before setFocus, since in Qt a widget holds the keyboard
        // focus only within the active window.
        QApplication::setActiveWindow(&WindowOf(*form));
        WidgetOf(form->Grid)->setFocus();
        // Column 2, row 1 is the page's second byte, offset 1; the paging and selection tests
        // count from it.
        form->Grid->SelectCell(2, 1);
        QApplication::processEvents();
    }
    // Built with the fixture, before SetUp runs, and destroyed before the base fixture's members,
    // so the listener is gone by the time those are torn down.
    Notices notices; // heard from the start, as a screen reader hears the window
    QAccessibleInterface* CursorCell() const {
        // Row and Col count the header row and column while cellAt does not, so each is lowered by
        // one.
        return Accessible(WidgetOf(form->Grid))
            ->tableInterface()
            ->cellAt(form->Grid->Row() - 1, form->Grid->Col() - 1);
    }
};

} // namespace

TEST_F(Telling, CellsAreNamedByTheirOffsetInTheViewsForm) {
    form->tr1->SetPosition(500);
    QApplication::processEvents();
    QAccessibleTableInterface* table = Accessible(WidgetOf(form->Grid))->tableInterface();
    EXPECT_EQ(Name(table->cellAt(0, 0)), "1F4: F4");
    // A row holds 19 bytes, so row 1, column 2 is 500 + 19 + 2 = 521, or 209 in hex, and its byte
    // is 521 modulo 256 = 9.
    EXPECT_EQ(Name(table->cellAt(1, 2)), "209: 09");
    EXPECT_EQ(Name(table->cellAt(0, 19)).substr(0, 5), "1F4: "); // the text column: its row's
    form->Dec1->Click();
    EXPECT_EQ(Name(table->cellAt(0, 0)), "500: 244");
    form->tr1->SetPosition(990);
    // Row 1 now starts at 990 + 19 = 1009, beyond the 1000 bytes, so there is no value to add
    // after the offset.
    EXPECT_EQ(Name(table->cellAt(1, 0)), "1009"); // past the end: the place alone
}

TEST_F(Telling, PageMovesTellTheCursorsCellByItsNewName) {
    notices.heard.clear();
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_PageDown);
    QApplication::processEvents();
    const std::string paged = Name(CursorCell());
    // A page is 15 rows of 19 bytes, so the cursor goes from offset 1 to 286, 11E in hex, where
    // the byte is 286 modulo 256 = 30, or 1E.
    EXPECT_EQ(paged, "11E: 1E"); // the page of 285 bytes on
    // The cursor keeps its place in the grid while the bytes under it change, so no focus change
    // would announce the new cell. Exactly one name change has to.
    EXPECT_EQ(notices.Names(QAccessible::NameChanged), std::vector<std::string>{paged});
    // One wheel notch downwards. It goes to the viewport, which is where a scroll area receives
    // its wheel events.
    QWheelEvent wheel(QPointF(50, 50), WidgetOf(form->Grid)->mapToGlobal(QPointF(50, 50)), {},
                      QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(WidgetOf(form->Grid)->viewport(), &wheel);
    QApplication::processEvents();
    const std::string wheeled = Name(CursorCell());
    EXPECT_NE(wheeled, paged);
    EXPECT_EQ(notices.Names(QAccessible::NameChanged), (std::vector<std::string>{paged, wheeled}));
}

TEST_F(Telling, MovingTheCursorOrPagingWithoutTheFocusTellsNoNameChange) {
    // Drops what SetUp caused, so the check at the end counts just the two actions below.
    notices.heard.clear();
    form->Grid->SelectCell(3, 1); // Qt's own focus notice names the new cell
    QApplication::processEvents();
    WidgetOf(form->step1)->setFocus();
    form->b2->Click(); // the page moves while the step box has the focus
    QApplication::processEvents();
    EXPECT_TRUE(notices.Names(QAccessible::NameChanged).empty());
}

TEST_F(Telling, ASearchHitIsToldWhereTheFocusStays) {
    TForm2 search(nullptr);
    search.Attach(*form);
    notices.heard.clear();
    std::string toldAfter;
    // Runs while the search window is open, so the key press and the focus change happen before
    // the click on Search1 returns.
    host.onModal = [&](TForm&) {
        QApplication::setActiveWindow(&WindowOf(search));
        WidgetOf(search.s1)->setFocus();
        // The letters are bytes 65 and 66, which the counting data holds at 65, 321 and so on. The
        // search begins past the first pair and finds 321, or 141 in hex.
        search.s1->SetText("AB"); // from 255 bytes past the page's start: at 321
        QTest::keyClick(WidgetOf(search.s1), Qt::Key_Return);
        WidgetOf(search.Button1)
            ->setFocus(); // the focus moving on gives the box its own description
        // Read after the focus has moved to the button: the hit is a passing description and must
        // not stay on the box.
        toldAfter = Accessible(WidgetOf(search.s1))->text(QAccessible::Description).toStdString();
    };
    form->Search1->Click();
    ASSERT_FALSE(notices.heard.empty());
    const Notice& told = notices.heard.back();
    // The hit is told as a new description of the box being typed in, because the focus does not
    // move to the grid where the hit is.
    EXPECT_EQ(told.type, QAccessible::DescriptionChanged);
    EXPECT_EQ(told.name, "Search text");
    EXPECT_EQ(told.description, "Found at offset 141");
    EXPECT_EQ(toldAfter, "");
}

TEST_F(Telling, AFindBytesHitIsToldToo) {
    TFindBytesForm findBytes(nullptr);
    findBytes.Attach(*form);
    notices.heard.clear();
    host.onModal = [&](TForm&) {
        QApplication::setActiveWindow(&WindowOf(findBytes));
        WidgetOf(findBytes.Pattern1)->setFocus();
        // Found at offset 65, or 41 in hex: unlike the text search above, this one takes the first
        // pair in the data.
        findBytes.Pattern1->SetText("41 42");
        QTest::keyClick(WidgetOf(findBytes.Pattern1), Qt::Key_Return);
    };
    form->FindBytes1->Click();
    std::vector<std::string> told;
    for (const Notice& notice : notices.heard)
        if (notice.type == QAccessible::DescriptionChanged)
            told.push_back(notice.name + ": " + notice.description);
    // Compares the whole list, so a hit told twice would fail as well.
    EXPECT_EQ(told, std::vector<std::string>{"Byte pattern: Found at offset 41"});
}

TEST_F(Accessibility, TheModalWindowsAreDialogsAndTheMainWindowIsNot) {
    EXPECT_EQ(Accessible(&WindowOf(*form))->role(), QAccessible::Window);
    TForm2 search(nullptr);
    search.Attach(*form);
    TFindBytesForm findBytes(nullptr);
    findBytes.Attach(*form);
    std::vector<QAccessible::Role> roles;
    // The role is read while each window is shown, since the dialog role lasts just that long.
    host.onModal = [&](TForm& shown) { roles.push_back(Accessible(&WindowOf(shown))->role()); };
    form->Search1->Click();
    OpenBytes("AB");
    form->FindBytes1->Click();
    form->About1->Click();
    // Three entries also prove that each of the three menu clicks did open a window.
    EXPECT_EQ(roles, std::vector<QAccessible::Role>(3, QAccessible::Dialog));
    EXPECT_EQ(Accessible(&WindowOf(search))->role(), QAccessible::Window); // once closed
}

TEST_F(Accessibility, TheAboutBoxOffersItsTitleAndLinesToTheFocus) {
    std::vector<std::string> stops;
    host.onModal = [&](TForm& box) {
        for (QWidget* widget : WindowOf(box).findChildren<QWidget*>())
            if (widget->focusPolicy() & Qt::TabFocus) {
                // Names are kept in the order findChildren returns them, which the indexes checked
                // below depend on.
                stops.push_back(Name(widget));
                EXPECT_TRUE(Accessible(widget)->state().focusable);
            }
    };
    form->About1->Click();
    // The ten labels without the logo, so each index is one lower than in the test of the box's
    // children: the product line is 6 here and 7 there.
    ASSERT_EQ(stops.size(), 10u);
    EXPECT_EQ(stops[0], "Orlimo Editor");
    EXPECT_EQ(stops[6], "Product : Orlimo");
}

// The selection is the table's selected cells, told when it changes and said in words.
TEST_F(Telling, TheSelectionIsTheTablesSelectedCellsAndIsTold) {
    notices.heard.clear();
    // The selection grows from the cursor at offset 1: the first press makes it 1 to 2, the second
    // 1 to 3.
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Right, Qt::ShiftModifier);
    QApplication::processEvents();
    QAccessibleTableInterface* table = Accessible(WidgetOf(form->Grid))->tableInterface();
    ASSERT_EQ(table->selectedCellCount(), 4); // three bytes and the text column's cell
    EXPECT_EQ(Name(table->selectedCells().front()), "01: 01");
    EXPECT_TRUE(table->cellAt(0, 2)->state().selected);
    // Offsets 1 to 3 are selected, so the cell at offset 4 is the first one beyond the end.
    EXPECT_FALSE(table->cellAt(0, 4)->state().selected);
    bool toldWithin = false;
    std::string said;
    // Each later description replaces the earlier one, so said ends as the words for the final
    // selection, whatever was told after the first press.
    for (const Notice& notice : notices.heard) {
        toldWithin = toldWithin || notice.type == QAccessible::SelectionWithin;
        if (notice.type == QAccessible::DescriptionChanged)
            said = notice.description;
    }
    EXPECT_TRUE(toldWithin);
    EXPECT_EQ(said, "Selected 3 bytes at 1-3");
}
