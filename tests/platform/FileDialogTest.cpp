// The real file dialogs: browsing never reads a file, a folder holding a FIFO keeps the window
// live, a name that is not valid UTF-8 comes back as the file system holds it, and each dialog is
// built once, ahead of its first use, and kept with its folder.
#include "platform/FileDialog.h"
#include "platform/qt/NameOnlyIconProvider.h"
#include "platform/qt/QtModalHost.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The length keeps the zero bytes of the header chunk's size.
const std::string kPngBytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

struct Typed {
    const char* name;
    std::string file;
    std::string contents;
    const char* typeByName; // the MIME type the name says
};

void PrintTo(const Typed& c, std::ostream* os) {
    *os << c.name;
}

class IconProviderType : public testing::TestWithParam<Typed> {};

TEST_P(IconProviderType, FollowsTheNameNotTheContents) {
    TempDir dir;
    dir.Write(GetParam().file, GetParam().contents);
    const QString expected = QMimeDatabase().mimeTypeForName(GetParam().typeByName).comment();
    EXPECT_EQ(
        NameOnlyIconProvider().type(QFileInfo(QString::fromStdString(dir.File(GetParam().file)))),
        expected);
}

// Answers are kept by the part of a name from its first dot: asked in this order, a kept answer
// for a name's ending must not stand for a name that another kind of pattern matches, nor for
// an ending that differs in case or in an earlier part.
TEST(IconProviderType, KeptAnswersAreTheAnswersForEachName) {
    const NameOnlyIconProvider provider;
    const QMimeDatabase mime;
    for (const char* name :
         {"notes.txt", "README.txt", "README", "plain", "Makefile", "Makefile.am", "other.am",
          "x.gz", "archive.tar.gz", "b.c", "a.C", "page.1", "page.1", "draft.txt~", "libz.so.1",
          "photo.png", "PHOTO.PNG", ".bashrc", "x.bashrc"}) {
        const QString expected =
            mime.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment();
        EXPECT_EQ(provider.type(QFileInfo(QString("/nowhere/") + name)), expected) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, IconProviderType,
    testing::Values(Typed{"TextNameHoldingAPicture", "photo.txt", kPngBytes, "text/plain"},
                    Typed{"NoExtensionHoldingAPicture", "noext", kPngBytes,
                          "application/octet-stream"},
                    Typed{"PictureNameHoldingText", "picture.png", "plain words", "image/png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ends the test program if the window stops answering, so that a hang shows as a failure.
class Watchdog {
public:
    explicit Watchdog(const char* what) {
        thread_ = std::thread([this, what] {
            for (int tenths = 0; tenths < 300 && !done_; ++tenths)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done_) {
                std::fprintf(stderr, "the window hung: %s\n", what);
                std::abort();
            }
        });
    }
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_ = false;
    std::thread thread_;
};

// Runs steps, one every 300 ms, inside the dialog's own event loop, then closes it with close.
void WhileShown(std::vector<std::function<void(QFileDialog&)>> steps,
                const std::function<void(QFileDialog&)>& close) {
    auto* timer = new QTimer(qApp);
    auto remaining = std::make_shared<decltype(steps)>(std::move(steps));
    QObject::connect(timer, &QTimer::timeout, [timer, remaining, close] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (remaining->empty()) {
            timer->deleteLater();
            close(*dialog);
            return;
        }
        remaining->front()(*dialog);
        remaining->erase(remaining->begin());
    });
    timer->start(300);
}

void TypeName(QFileDialog& dialog, const QString& text) {
    if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(text);
}

// Names of the folder's entries that were opened since the watch began.
std::vector<std::string> OpenedEntries(int watch) {
    std::vector<std::string> opened;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) // the folder's own opening has no name
                opened.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opened;
}

TEST(FileDialogBrowsing, OpensNoFileAndStaysLiveBesideAFifo) {
    TempDir dir;
    dir.Write("noext", kPngBytes);
    dir.Write("photo.txt", kPngBytes);
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(::inotify_add_watch(watch, dir.Path().c_str(), IN_OPEN), 0);
    const QString folder = QString::fromStdString(dir.Path());

    Watchdog watchdog("browsing a folder with a FIFO");
    WhileShown({[&](QFileDialog& d) { TypeName(d, folder + "/"); },
                [&](QFileDialog& d) { TypeName(d, folder + "/pi"); },
                [&](QFileDialog& d) { TypeName(d, folder + "/pipe"); },
                [&](QFileDialog& d) { TypeName(d, "/proc/"); },
                [&](QFileDialog& d) { TypeName(d, "/proc/self/"); }},
               [](QFileDialog& d) { d.reject(); });
    QtModalHost host;
    const auto chosen = host.ChooseOpenFile(TFilePath::FromNative(dir.File("noext")));

    EXPECT_FALSE(chosen);
    EXPECT_EQ(OpenedEntries(watch), std::vector<std::string>{});
    ::close(watch);
}

// Qt lists no name that is not valid UTF-8 and decodes one lossily (each bad byte a U+FFFD).
// The path offered and accepted as it stands keeps its bytes, and so does a typed decoding
// that only one entry of the folder matches.
TEST(FileDialogNames, ANameNotInUtf8ComesBackAsTheFileSystemHoldsIt) {
    TempDir dir;
    const std::string raw = dir.File("\xFF.bin");
    dir.Write("\xFF.bin", "raw");
    dir.Write("\xFE\xFD.bin", "two bad bytes");
    QtModalHost host;
    Watchdog watchdog("choosing a name not in UTF-8");

    WhileShown({}, [](QFileDialog& d) { static_cast<QDialog&>(d).accept(); });
    const auto offered = host.ChooseSaveFile(TFilePath::FromNative(raw));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->Native(), raw);

    const QString typed = QString::fromStdString(dir.Path()) + "/" + QChar(0xFFFD) + ".bin";
    WhileShown({[&](QFileDialog& d) { TypeName(d, typed); }},
               [](QFileDialog& d) { static_cast<QDialog&>(d).accept(); });
    const auto chosen = host.ChooseOpenFile(TFilePath());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Native(), raw);
}

void RunEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Whether the folder the dialog shows lists name, as its views see it.
bool Lists(QFileDialog& dialog, const QString& name) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return false;
    const QModelIndex root = model->index(model->rootPath());
    for (int row = 0; row < model->rowCount(root); ++row)
        if (model->index(row, 0, root).data().toString() == name)
            return true;
    return false;
}

std::vector<QFileDialog*> FileDialogs() {
    std::vector<QFileDialog*> dialogs;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget))
            dialogs.push_back(dialog);
    return dialogs;
}

// The open and save dialogs loaded with a form are built while the event loop idles, hidden, and
// are the ones shown later; a test's scripted host has nothing built.
TEST(FileDialogKept, BuiltWhileIdleAndShownLater) {
    {
        ScriptedHost scripted;
        TOpenDialog open(nullptr);
        open.Loaded();
        RunEventsFor(800);
        EXPECT_TRUE(FileDialogs().empty());
    }
    TOpenDialog open(nullptr);
    TSaveDialog save(nullptr);
    open.Loaded();
    save.Loaded();
    RunEventsFor(1000);
    const std::vector<QFileDialog*> built = FileDialogs();
    ASSERT_EQ(built.size(), 2u);
    for (QFileDialog* dialog : built)
        EXPECT_FALSE(dialog->isVisible());

    Watchdog watchdog("showing the dialogs built ahead");
    QFileDialog* shown = nullptr;
    WhileShown({[&](QFileDialog& d) { shown = &d; }}, [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(open.Execute());
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(std::find(built.begin(), built.end(), shown), built.end());
    EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptOpen);
    WhileShown({[&](QFileDialog& d) { shown = &d; }}, [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(FileDialogs().size(), 2u);
}

// Each dialog keeps the designed settings, and from one use to the next the folder the user went
// to; what the name box held is gone when nothing is offered.
TEST(FileDialogKept, KeepsItsSettingsAndItsFolder) {
    TempDir dir;
    dir.Write("one.bin", "1");
    const QString folder = QString::fromStdString(dir.Path());
    QtModalHost host;
    Watchdog watchdog("reusing a dialog");

    QFileDialog* first = nullptr;
    WhileShown({[&](QFileDialog& d) {
                   first = &d;
                   d.setDirectory(folder);
                   TypeName(d, "typed");
               }},
               [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseSaveFile(TFilePath()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(first->fileMode(), QFileDialog::AnyFile);
    EXPECT_TRUE(first->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(first->testOption(QFileDialog::DontUseNativeDialog));

    QString shownFolder, shownName;
    QFileDialog* second = nullptr;
    WhileShown({[&](QFileDialog& d) {
                   second = &d;
                   shownFolder = d.directory().absolutePath();
                   if (auto* edit = d.findChild<QLineEdit*>("fileNameEdit"))
                       shownName = edit->text();
               }},
               [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseSaveFile(TFilePath()));
    EXPECT_EQ(second, first);
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(shownName, "");
}

// A kept dialog does not watch its folder while hidden; shown again, it lists what the folder
// holds now.
TEST(FileDialogKept, ListsAFileMadeWhileItWasHidden) {
    TempDir dir;
    dir.Write("old.bin", "1");
    QtModalHost host;
    Watchdog watchdog("listing a changed folder");
    WhileShown({}, [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("old.bin"))));

    RunEventsFor(1100); // a new modification time for the folder, at a coarse clock
    dir.Write("new.bin", "2");
    bool listed = false;
    WhileShown({[](QFileDialog&) {}, [&](QFileDialog& d) { listed = Lists(d, "new.bin"); }},
               [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("old.bin"))));
    EXPECT_TRUE(listed);
}

// The same for a folder listed in an earlier use, to complete a path typed into the name box,
// that the user then goes to; the completions shown then close with the dialog.
TEST(FileDialogKept, ListsAFileMadeInAFolderItListedBefore) {
    TempDir first;
    const QString earlier = QString::fromStdString(first.Path());
    QtModalHost host;
    Watchdog watchdog("going to a changed folder");
    WhileShown({[&](QFileDialog& d) {
                    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(edit, earlier + "/");
                },
                [](QFileDialog&) {}},
               [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    // Its completions close with it.
    for (QFileDialog* dialog : FileDialogs())
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"); edit && edit->completer()) {
            EXPECT_FALSE(edit->completer()->popup()->isVisible());
        }

    RunEventsFor(1100);
    first.Write("new.bin", "2");
    bool listed = false;
    WhileShown({[&](QFileDialog& d) { d.setDirectory(earlier); }, [](QFileDialog&) {},
                [&](QFileDialog& d) { listed = Lists(d, "new.bin"); }},
               [](QFileDialog& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_TRUE(listed);
}

} // namespace
