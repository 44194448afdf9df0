// File > Open Recent: the files opened and saved last, newest first and at most ten, each chosen
// opening as File > Open does; a missing one marked, removable, and saying why when chosen;
// Clear List; Ctrl+Shift+O opens the list from the window.
#include "platform/Menu.h"
#include "platform/RecentFiles.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/MenuWidgets.h"
#include "tests/support/EditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <cstdio>

namespace {

class OpenRecent : public EditorFixture {
protected:
    void SetUp() override {
        // The settings of the test's own, whatever the process used before.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(dir.File("config")));
        ClearRecentFiles();
        EditorFixture::SetUp();
    }

    QMenu* Menu() const { return ItemAction(*form->OpenRecent1).menu(); }

    // The list's items as the user sees them, the menu opened.
    QStringList Shown() {
        Menu()->popup(WindowOf(*form).mapToGlobal(QPoint(10, 10)));
        QStringList texts;
        for (QAction* action : Menu()->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        Menu()->hide();
        return texts;
    }

    void Choose(const QString& text) {
        Menu()->popup(WindowOf(*form).mapToGlobal(QPoint(10, 10)));
        for (QAction* action : Menu()->actions())
            if (action->text() == text) {
                action->trigger();
                break;
            }
        Menu()->hide();
        QCoreApplication::processEvents();
    }
};

TEST_F(OpenRecent, ListsTheFilesOpenedAndSavedNewestFirst) {
    const std::string a = MakeFile("a.bin", "AAAA");
    const std::string b = MakeFile("b&c.bin", "BBBB");
    Open(a);
    Open(b);
    host.saveReplies.push_back(dir.File("saved.bin"));
    form->SaveAs1->Click();
    Open(a);
    EXPECT_EQ(Shown(), (QStringList{"&1 " + QString::fromStdString(a),
                                    "&2 " + QString::fromStdString(dir.File("saved.bin")),
                                    "&3 " + QString::fromStdString(dir.File("b&&c.bin")), "-",
                                    "Remove &Missing Files", "&Clear List"}));

    Choose("&2 " + QString::fromStdString(dir.File("saved.bin")));
    EXPECT_EQ(Panel(0), "File : " + dir.File("saved.bin"));
    EXPECT_EQ(ImageBytes(), "BBBB");
    EXPECT_EQ(RecentFiles().front().Native(), dir.File("saved.bin"));

    Choose("&Clear List");
    EXPECT_TRUE(RecentFiles().empty());
    EXPECT_EQ(Shown(),
              (QStringList{"No Recent Files", "-", "Remove &Missing Files", "&Clear List"}));
}

TEST_F(OpenRecent, KeepsTheLastTen) {
    for (int i = 0; i < 12; ++i)
        Open(MakeFile("f" + std::to_string(i), "x"));
    const std::vector<TFilePath> files = RecentFiles();
    ASSERT_EQ(files.size(), 10u);
    EXPECT_EQ(files.front().Native(), dir.File("f11"));
    EXPECT_EQ(files.back().Native(), dir.File("f2"));
}

// A file gone since is marked; chosen, it says why it cannot be opened and, answered Yes, leaves
// the list, the file shown staying; answered No, it stays. Remove Missing Files drops them all.
TEST_F(OpenRecent, AMissingFileSaysWhyAndMayBeDropped) {
    const std::string gone = MakeFile("gone.bin", "GGGG");
    const std::string kept = MakeFile("kept.bin", "KKKK");
    Open(gone);
    Open(kept);
    ASSERT_EQ(std::remove(gone.c_str()), 0);
    const QString goneItem = "&2 " + QString::fromStdString(gone) + " (missing)";
    EXPECT_EQ(Shown().mid(0, 2), (QStringList{"&1 " + QString::fromStdString(kept), goneItem}));

    host.questionReplies.push_back(TModalResult::mrNo);
    Choose(goneItem);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions.back(), "Cannot open file " + gone +
                                         ": No such file or directory.\n\nRemove it from the "
                                         "recent files?");
    EXPECT_EQ(RecentFiles().size(), 2u);
    host.questionReplies.push_back(TModalResult::mrYes);
    Choose(goneItem);
    EXPECT_EQ(RecentFiles().size(), 1u);
    EXPECT_EQ(Panel(0), "File : " + kept);
    EXPECT_EQ(ImageBytes(), "KKKK");

    Open(gone.substr(0, gone.size() - 8)); // the folder: refused, never listed
    EXPECT_EQ(RecentFiles().size(), 1u);
    ASSERT_EQ(std::remove(kept.c_str()), 0);
    Choose("Remove &Missing Files");
    EXPECT_TRUE(RecentFiles().empty());
}

TEST_F(OpenRecent, CtrlShiftOOpensTheList) {
    Open(MakeFile("a.bin", "A"));
    QApplication::setActiveWindow(&WindowOf(*form));
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &WindowOf(*form), Qt::Key_O,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Menu()->isVisible());
    Menu()->hide();
}

} // namespace
