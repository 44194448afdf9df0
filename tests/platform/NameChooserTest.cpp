// The list of many names: the filter box narrows it, Enter chooses the name in view, Escape
// chooses nothing, and an empty view chooses nothing either.
#include "platform/qt/NameChooser.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kNames = {"IBM01140", "KOI8-U", "windows-1250", "windows-1251"};

// Types into the open dialog's filter box, then presses key, once the dialog runs.
std::optional<std::string> Answer(const QString& typed, Qt::Key key, int* shown = nullptr) {
    QTimer::singleShot(0, [=] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* filter = dialog->findChild<QLineEdit*>("NameFilter");
        ASSERT_NE(filter, nullptr);
        QTest::keyClicks(filter, typed);
        if (shown) {
            const auto* list = dialog->findChild<QListWidget*>("NameList");
            *shown = 0;
            for (int i = 0; i < list->count(); ++i)
                *shown += list->item(i)->isHidden() ? 0 : 1;
        }
        QTest::keyClick(filter, key);
    });
    return ChooseNameIn(nullptr, "Text Encoding", kNames, "KOI8-U");
}

TEST(NameChooser, TheFilterNarrowsTheListAndEnterChoosesTheNameInView) {
    int shown = 0;
    EXPECT_EQ(Answer("win", Qt::Key_Return, &shown), "windows-1250");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(Answer("1251", Qt::Key_Return), "windows-1251");
}

TEST(NameChooser, EnterAloneChoosesTheCurrentName) {
    EXPECT_EQ(Answer("", Qt::Key_Return), "KOI8-U");
}

TEST(NameChooser, EscapeOrAnEmptyViewChoosesNothing) {
    EXPECT_EQ(Answer("win", Qt::Key_Escape), std::nullopt);
    int shown = -1;
    EXPECT_EQ(Answer("no such", Qt::Key_Return, &shown), std::nullopt);
    EXPECT_EQ(shown, 0);
}

} // namespace
