/*
 * Drives the main window and its two attached search dialogs as a user would. Search and FindBytes
 * first install a host.onModal handler, then click the menu item; the handler fills in the shown
 * dialog and clicks its button, and is cleared afterwards.
 */
#include "tests/search/FindAgainFixture.h"
#include "platform/qt/Widgets.h"

#include "platform/Button.h"
#include "platform/Edit.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"

#include <QApplication>
#include <QTest>

void FindAgainFixture::SetUp() {
    EditingFixture::SetUp();
    searchDialog = std::make_unique<TForm2>(nullptr);
    searchDialog->Attach(*form);
    findBytesDialog = std::make_unique<TFindBytesForm>(nullptr);
    findBytesDialog->Attach(*form);
}

void FindAgainFixture::TearDown() {
    // The dialogs go before the base class tears down, as they are attached to its form.
    findBytesDialog.reset();
    searchDialog.reset();
    EditingFixture::TearDown();
}

void FindAgainFixture::Search(const std::string& text) {
    host.onModal = [&](TForm&) {
        searchDialog->s1->SetText(text);
        QTest::mouseClick(WidgetOf(searchDialog->Button1), Qt::LeftButton);
    };
    form->Search1->Click();
    host.onModal = nullptr;
}

void FindAgainFixture::FindBytes(const std::string& typed, bool forward) {
    host.onModal = [&](TForm& shown) {
        EXPECT_EQ(&shown, findBytesDialog.get());
        findBytesDialog->Pattern1->SetText(typed);
        QTest::mouseClick(forward ? WidgetOf(findBytesDialog->Next1)
                                  : WidgetOf(findBytesDialog->Previous1),
                          Qt::LeftButton);
    };
    form->FindBytes1->Click();
    host.onModal = nullptr;
    // Gives the main window the focus back, so that a following PressF3 reaches it.
    QApplication::setActiveWindow(&WindowOf(*form));
}

void FindAgainFixture::PressF3(bool shift) {
    // Without a focused widget the key goes to the grid.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : WidgetOf(form->Grid), Qt::Key_F3,
                    shift ? Qt::ShiftModifier : Qt::NoModifier);
}

std::pair<int, int> FindAgainFixture::Cursor() const {
    return {form->Grid->Col(), form->Grid->Row()};
}
