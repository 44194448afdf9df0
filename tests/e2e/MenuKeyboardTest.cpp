// The menu bar from the keyboard: Alt alone puts the focus on the first title, F10 opens the first
// menu, Alt with a menu's letter opens that menu, and the focused title shows on any palette.
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/Widgets.h"
#include "tests/support/Contrast.h"
#include "tests/support/EditingFixture.h"
#include "tests/support/Palettes.h"

#include "platform/Menu.h"
#include "platform/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace {

class MenuKeyboard : public EditingFixture {
protected:
    QMenuBar& Bar() const { return MenuBar(*form->MyMenu); }
    QAction* Title(TMenuItem* menu) const { return &ItemAction(*menu); }
    QWidget* OpenMenu() const { return QApplication::activePopupWidget(); }

    void CloseMenus() {
        while (QWidget* popup = OpenMenu())
            popup->close();
    }
};

} // namespace

TEST_F(MenuKeyboard, AltAloneFocusesTheFirstTitleAndEscapeGoesBack) {
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Alt);
    EXPECT_EQ(QApplication::focusWidget(), &Bar());
    EXPECT_EQ(Bar().activeAction(), Title(form->File1));
    EXPECT_EQ(OpenMenu(), nullptr);
    QTest::keyClick(&Bar(), Qt::Key_Right);
    EXPECT_EQ(Bar().activeAction(), Title(form->Edit1));
    QTest::keyClick(&Bar(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(form->Grid));
}

TEST_F(MenuKeyboard, F10OpensTheFirstMenu) {
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_F10);
    EXPECT_EQ(OpenMenu(), Title(form->File1)->menu());
    CloseMenus();
}

TEST_F(MenuKeyboard, AltWithAMenusLetterOpensIt) {
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(OpenMenu(), Title(form->View1)->menu());
    CloseMenus();
}

namespace {

QImage Grab(QWidget& widget) {
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The menus' captions as designed: their key letters bare.
QImage GrabWithBareCaptions(QWidget& widget) {
    std::vector<std::pair<QAction*, QString>> kept;
    for (QAction* action : widget.actions()) {
        kept.emplace_back(action, action->text());
        action->setText(QString(action->text()).remove('&'));
    }
    const QImage bare = Grab(widget);
    for (auto& [action, text] : kept)
        action->setText(text);
    return bare;
}

} // namespace

// The key letters are underlined only while Alt is held; otherwise the captions look as designed.
TEST_F(MenuKeyboard, CaptionsUnderlineTheirKeysOnlyWhileAltIsHeld) {
    const QImage designed = GrabWithBareCaptions(Bar());
    EXPECT_EQ(Grab(Bar()), designed);
    QTest::keyPress(WidgetOf(form->Grid), Qt::Key_Alt);
    EXPECT_NE(Grab(Bar()), designed);
    QTest::keyRelease(WidgetOf(form->Grid), Qt::Key_Alt);
    QTest::keyClick(&Bar(), Qt::Key_Escape);
    ASSERT_EQ(QApplication::focusWidget(), WidgetOf(form->Grid));
    EXPECT_EQ(Grab(Bar()), designed);
}

TEST_F(MenuKeyboard, MenusUnderlineTheirItemsKeysOnlyWhileAltIsHeld) {
    QTest::keyPress(WidgetOf(form->Grid), Qt::Key_F, Qt::AltModifier);
    QWidget* menu = OpenMenu();
    ASSERT_EQ(menu, Title(form->File1)->menu());
    const QImage held = Grab(*menu);
    QTest::keyRelease(menu, Qt::Key_F, Qt::AltModifier);
    QTest::keyRelease(menu, Qt::Key_Alt);
    const QImage released = Grab(*menu);
    EXPECT_NE(released, held);
    EXPECT_EQ(released, GrabWithBareCaptions(*menu));
    CloseMenus();
}

namespace {

struct PaletteCase {
    const char* name;
    std::function<QPalette()> palette;
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

// A theme whose highlight is its window's colour: a style that marks the focused title with the
// highlight alone would mark nothing.
QPalette FlatHighlight() {
    QPalette flat = DarkPalette();
    flat.setColor(QPalette::Highlight, flat.color(QPalette::Window));
    flat.setColor(QPalette::HighlightedText, flat.color(QPalette::WindowText));
    return flat;
}

class FocusedTitle : public MenuKeyboard, public testing::WithParamInterface<PaletteCase> {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(GetParam().palette());
        MenuKeyboard::SetUp();
    }
    void TearDown() override {
        MenuKeyboard::TearDown();
        QApplication::setPalette(saved_);
    }

private:
    QPalette saved_;
};

} // namespace

// The focused title differs from the unfocused one by at least the contrast that makes a focus
// mark visible (3, as WCAG asks of one).
TEST_P(FocusedTitle, ShowsOnThePalette) {
    QApplication::processEvents();
    const QRect title = Bar().actionGeometry(Title(form->File1));
    const QImage before = Bar().grab(title).toImage().convertToFormat(QImage::Format_RGB32);
    QTest::keyClick(WidgetOf(form->Grid), Qt::Key_Alt);
    ASSERT_EQ(QApplication::focusWidget(), &Bar());
    const QImage after = Bar().grab(title).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(before.size(), after.size());
    double most = 1;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            most = std::max(most, Contrast(before.pixel(x, y), after.pixel(x, y)));
    EXPECT_GE(most, 3.0);
    QTest::keyClick(&Bar(), Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Palettes, FocusedTitle,
                         testing::Values(PaletteCase{"System", [] { return QPalette(); }},
                                         PaletteCase{"Dark", DarkPalette},
                                         PaletteCase{"FlatHighlight", FlatHighlight}),
                         [](const auto& info) { return std::string(info.param.name); });
