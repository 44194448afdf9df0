// The desktop's own file dialog through its portal, here a fake portal on a bus of the test's own
// that answers with a file, with Cancel or never: an answer is the path chosen, as the file
// system's bytes; Cancel is a cancel; a portal that never answers gives way to the program's own
// dialog within the time allowed, the window answering all the while.
#include "platform/qt/DesktopFileChooser.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/QtModalHost.h"
#include "tests/support/FakePortal.h"
#include "tests/support/PrivateSessionBus.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DesktopFileDialog : public testing::Test {
protected:
    void SetUp() override {
        if (PrivateSessionBus().empty())
            GTEST_SKIP() << "no dbus-daemon to run a bus of the test's own";
        setenv("ORLIMO_FILE_DIALOG", "desktop", 1);
        ForgetDesktopChooser();
    }
    void TearDown() override { setenv("ORLIMO_FILE_DIALOG", "own", 1); }
};

// Closes the program's own dialog as soon as it shows, telling when that was.
struct OwnDialogWatch {
    QElapsedTimer clock;
    qint64 shownAt = -1;
    QTimer timer;
    OwnDialogWatch() {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<FileChooser*>(QApplication::activeModalWidget())) {
                if (shownAt < 0)
                    shownAt = clock.elapsed();
                dialog->reject();
            }
        });
        timer.start(20);
    }
};

// The answer is the file chosen, a name that is not UTF-8 included; the portal was asked with
// the designed title, no filter and the folder of the path offered.
TEST_F(DesktopFileDialog, TheAnswerIsThePathChosenAsItsBytes) {
    TempDir dir;
    dir.Write("\xFF.bin", "1");
    const QByteArray folder = QFile::encodeName(QString::fromStdString(dir.Path()));
    struct Case {
        bool save;
        const char* method;
        const char* title;
    };
    for (const Case c : {Case{false, "OpenFile", "Open"}, Case{true, "SaveFile", "Save As"}}) {
        SCOPED_TRACE(c.method);
        FakePortal portal(Answer::File, "file://" + folder.toPercentEncoding("/") + "/%FF.bin");
        ASSERT_TRUE(portal.Register());
        OwnDialogWatch own;
        QtModalHost host;
        const TFilePath offered = TFilePath::FromNative(dir.File("offered.bin"));
        const auto chosen = c.save ? host.ChooseSaveFile(offered) : host.ChooseOpenFile(offered);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Native(), dir.File("\xFF.bin"));
        EXPECT_EQ(own.shownAt, -1);
        EXPECT_EQ(portal.method, c.method);
        EXPECT_EQ(portal.title, c.title);
        EXPECT_FALSE(portal.options.contains("filters"));
        EXPECT_EQ(portal.options.value("current_folder").toByteArray(), folder + '\0');
        if (c.save) {
            EXPECT_EQ(portal.options.value("current_name").toString(), "offered.bin");
        }
    }
}

// Cancel in the desktop's dialog is a cancel: nothing is chosen and no other dialog shows.
TEST_F(DesktopFileDialog, CancelChoosesNothing) {
    FakePortal portal(Answer::Cancel, {});
    ASSERT_TRUE(portal.Register());
    OwnDialogWatch own;
    QtModalHost host;
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_FALSE(host.ChooseSaveFile(TFilePath()));
    EXPECT_EQ(portal.calls, 2);
    EXPECT_EQ(own.shownAt, -1);
}

// A portal that takes the request and never answers: the program's own dialog shows once the
// time allowed is up, the event loop running on meanwhile; the next Open does not wait again.
TEST_F(DesktopFileDialog, ASilentPortalGivesWayToTheProgramsOwnDialog) {
    FakePortal portal(Answer::Never, {});
    ASSERT_TRUE(portal.Register());
    OwnDialogWatch own;
    qint64 longestGap = 0, last = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (own.shownAt < 0)
            longestGap = std::max(longestGap, own.clock.elapsed() - last);
        last = own.clock.elapsed();
    });
    beat.start(10);
    QtModalHost host;
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_EQ(portal.calls, 1);
    EXPECT_GE(own.shownAt, kPortalReplyMs - 100);
    EXPECT_LT(own.shownAt, kPortalReplyMs + 2000);
    EXPECT_LT(longestGap, 500); // it never stopped answering

    own.shownAt = -1;
    own.clock.restart();
    EXPECT_FALSE(host.ChooseSaveFile(TFilePath()));
    EXPECT_EQ(portal.calls, 1);
    EXPECT_GE(own.shownAt, 0);
}

// No portal on the bus at all: the program's own dialog, at once.
TEST_F(DesktopFileDialog, NoPortalGivesTheProgramsOwnDialog) {
    OwnDialogWatch own;
    QtModalHost host;
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_GE(own.shownAt, 0);
    EXPECT_LT(own.shownAt, kPortalReplyMs);
}

// Told to, the program shows its own dialog without asking any portal.
TEST_F(DesktopFileDialog, TheSettingForItsOwnDialogAsksNoPortal) {
    setenv("ORLIMO_FILE_DIALOG", "own", 1);
    FakePortal portal(Answer::Cancel, {});
    ASSERT_TRUE(portal.Register());
    OwnDialogWatch own;
    QtModalHost host;
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_EQ(portal.calls, 0);
    EXPECT_GE(own.shownAt, 0);
}

} // namespace
