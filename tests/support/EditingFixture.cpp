/*
 * Drives the grid with Qt focus and key events, and the display modes and menus by clicking their
 * items. SetUp must run first: it gives the grid the focus that typing relies on. Byte reads from
 * the document behind the window, not from the text of a cell.
 */
#include "tests/support/EditingFixture.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"

#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/qt/CodePage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

void EditingFixture::SetUp() {
    EditorFixture::SetUp();
    QApplication::setActiveWindow(&WindowOf(*form));
    WidgetOf(form->Grid)->setFocus();
    QApplication::processEvents();
}

void EditingFixture::Select(int col, int row) {
    form->Grid->SelectCell(col, row);
}

void EditingFixture::TypeInto(int col, int row, const std::string& text) {
    // Skipped when the cell is already current, so that an editor open there can be reused below.
    if (form->Grid->Col() != col || form->Grid->Row() != row)
        Select(col, row);
    QLineEdit* editor = nullptr;
    if (QLineEdit* open = WidgetOf(form->Grid)->OpenEditor(); open && open->isVisible())
        editor = open;
    if (!editor) {
        WidgetOf(form->Grid)->setFocus();
        QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F2);
        // The editor is found as whatever line edit holds the focus after F2; anything else gives
        // null.
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    // A failure here returns from this helper only, and the calling test runs on.
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Clears the old text first, so an empty text leaves the editor blank.
    QTest::keyClick(editor, Qt::Key_Delete);
    // QTest spells out ASCII keys only; other characters arrive as key events carrying their text.
    for (const QChar c : AnsiToQString(text)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

void EditingFixture::ChooseMode(TDisplayMode mode) {
    (mode == TDisplayMode::Hex   ? form->Hex1
     : mode == TDisplayMode::Dec ? form->Dec1
                                 : form->Char1)
        ->Click();
}

uint8_t EditingFixture::Byte(int64_t offset) const {
    return form->State().FileImage().ByteAt(offset);
}

void EditingFixture::Choose(const char* item) const {
    auto* menuItem = dynamic_cast<TMenuItem*>(form->FindComponent(item));
    ASSERT_NE(menuItem, nullptr) << item;
    menuItem->Click();
    QApplication::processEvents();
}
