// What a screen reader hears, read in-process through Qt's accessibility interfaces: names,
// roles, values and texts, and a slider moved through the Value interface.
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
#include "search/FindBytesForm.h"
#include "search/Form2.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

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
        {form->Grid, "Bytes"},      {form->tr1, "Position in file"}, {form->step1, "Step"},
        {form->b2, "Step forward"}, {form->b1, "Step back"},         {form->st1, "Status"},
    };
    for (const auto& [widget, name] : expected)
        EXPECT_EQ(Name(widget), name) << widget->objectName().toStdString();
    EXPECT_EQ(form->b2->Caption(), " >> "); // the caption stays on screen as designed
    EXPECT_EQ(form->b2->objectName(), "b2");

    TForm2 dialog(nullptr);
    EXPECT_EQ(Name(dialog.s1), "Search text");
    EXPECT_EQ(Name(dialog.Button1), "Find");
    EXPECT_EQ(Accessible(dialog.Button1)->role(), QAccessible::Button);

    TFindBytesForm findBytes(nullptr);
    EXPECT_EQ(Name(findBytes.Pattern1), "Byte pattern");
}

TEST_F(Accessibility, StatusBarHasItsRoleAndItsPanelsReadAsTheirTexts) {
    QAccessibleInterface* bar = Accessible(form->st1);
    EXPECT_EQ(bar->role(), QAccessible::StatusBar);
    ASSERT_GE(bar->childCount(), 3); // the designed three, and what the program adds
    EXPECT_EQ(bar->child(0)->role(), QAccessible::StaticText);
    EXPECT_EQ(Name(bar->child(0)), "File :");
    EXPECT_EQ(Name(bar->child(2)), "Position :");

    form->tr1->SetPosition(5);
    EXPECT_EQ(Name(bar->child(2)), "5");
}

TEST_F(Accessibility, GridHeadersReadAsTheirWordsTheCornerIncluded) {
    OpenBytes("AB");
    QAccessibleInterface* grid = Accessible(form->Grid);
    EXPECT_EQ(grid->role(), QAccessible::Table);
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
    QAccessibleInterface* byte = table->cellAt(0, 1);
    EXPECT_EQ(byte->role(), QAccessible::Cell);
    EXPECT_EQ(Name(byte), "42");
    EXPECT_EQ(grid->indexOfChild(byte), 21 + 2);
    ASSERT_NE(byte->tableCellInterface(), nullptr);
    EXPECT_EQ(Name(byte->tableCellInterface()->columnHeaderCells().value(0)), "1");
    EXPECT_EQ(Name(byte->tableCellInterface()->rowHeaderCells().value(0)), "00");
    EXPECT_EQ(table->columnDescription(19), "String");
}

TEST_F(Accessibility, CellEditorIsNamedForItsCell) {
    OpenBytes(Counting(1000));
    form->tr1->SetPosition(500);
    form->Grid->setFocus();
    form->Grid->SelectCell(1, 1);
    QTest::keyClick(form->Grid, Qt::Key_F2);
    auto* editor = form->Grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Name(editor), "Byte at offset 1F4");
    form->Dec1->Click();
    EXPECT_EQ(Name(editor), "Byte at offset 500");
}

TEST_F(Accessibility, StepReportsItsValueAsANumber) {
    QAccessibleValueInterface* step = Accessible(form->step1)->valueInterface();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->currentValue().toInt(), 19);
    EXPECT_EQ(step->minimumValue().toInt(), INT32_MIN);
    EXPECT_EQ(step->maximumValue().toInt(), INT32_MAX);
    step->setCurrentValue(-7);
    EXPECT_EQ(form->step1->Value(), -7);
    EXPECT_EQ(form->step1->Text(), "-7");
}

TEST_F(Accessibility, AboutBoxHidesItsDecorationsAndKeepsItsLabels) {
    std::vector<std::string> names;
    std::vector<QAccessible::Role> roles;
    host.onModal = [&](TForm& box) {
        QAccessibleInterface* panel = Accessible(box.ClientArea().findChild<TPanel*>());
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < panel->childCount(); ++i) {
            names.push_back(Name(panel->child(i)));
            roles.push_back(panel->child(i)->role());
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
    Accessible(form->tr1)->valueInterface()->setCurrentValue(500);
    EXPECT_EQ(form->tr1->Position(), 500);
    EXPECT_EQ(Panel(2), "500");
    EXPECT_EQ(form->State().PageStart, 500);
    EXPECT_EQ(Cell(0, 1), "1F4");
    EXPECT_EQ(Cell(1, 1), "F4");
}

TEST_F(Accessibility, SliderOverAScaledRangeMovesThePageToTheScaledPosition) {
    constexpr int64_t kBeyond = 5'000'000'000; // a range as wide as a file over 2 GiB
    form->tr1->SetMax(kBeyond);
    QAccessibleValueInterface* slider = Accessible(form->tr1)->valueInterface();
    slider->setCurrentValue(slider->maximumValue());
    EXPECT_EQ(form->tr1->Position(), kBeyond);
    EXPECT_EQ(Panel(2), std::to_string(kBeyond));
    EXPECT_EQ(form->State().PageStart, kBeyond);
    EXPECT_EQ(Cell(0, 1), "12A05F200");
    slider->setCurrentValue(slider->maximumValue().toInt() / 2);
    EXPECT_EQ(form->State().PageStart, kBeyond / 2);
    EXPECT_EQ(Panel(2), std::to_string(kBeyond / 2));
}
