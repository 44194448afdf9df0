// The real file dialogs: browsing never reads a file, a folder holding a FIFO keeps the window
// live, and so does a file system that does not answer; a name that is not valid UTF-8 comes
// back as the file system holds it; a typed name goes to a folder or is the answer; and each
// dialog is built once, ahead of its first use, and kept with its folder.
#include "platform/FileDialog.h"
#include "platform/qt/DesktopPlaces.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/NameOnlyIconProvider.h"
#include "platform/qt/QtModalHost.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedHost.h"
#include "tests/support/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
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
// The timer returned ends with the steps, or when deleted by a test whose steps close the dialog.
QPointer<QTimer> WhileShown(std::vector<std::function<void(FileChooser&)>> steps,
                            const std::function<void(FileChooser&)>& close) {
    auto* timer = new QTimer(qApp);
    auto remaining = std::make_shared<decltype(steps)>(std::move(steps));
    QObject::connect(timer, &QTimer::timeout, [timer, remaining, close] {
        auto* dialog = qobject_cast<FileChooser*>(QApplication::activeModalWidget());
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
    return timer;
}

void TypeName(FileChooser& dialog, const QString& text) {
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
    WhileShown({[&](FileChooser& d) { TypeName(d, folder + "/"); },
                [&](FileChooser& d) { TypeName(d, folder + "/pi"); },
                [&](FileChooser& d) { TypeName(d, folder + "/pipe"); },
                [&](FileChooser& d) { TypeName(d, "/proc/"); },
                [&](FileChooser& d) { TypeName(d, "/proc/self/"); }},
               [](FileChooser& d) { d.reject(); });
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

    WhileShown({}, [](FileChooser& d) { static_cast<QDialog&>(d).accept(); });
    const auto offered = host.ChooseSaveFile(TFilePath::FromNative(raw));
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->Native(), raw);

    const QString typed = QString::fromStdString(dir.Path()) + "/" + QChar(0xFFFD) + ".bin";
    WhileShown({[&](FileChooser& d) { TypeName(d, typed); }},
               [](FileChooser& d) { static_cast<QDialog&>(d).accept(); });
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
bool Lists(const FileChooser& dialog, const QString& name) {
    const auto& entries = dialog.Entries().Entries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const FolderEntry& entry) { return entry.name == name; });
}

std::vector<FileChooser*> FileDialogs() {
    std::vector<FileChooser*> dialogs;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* dialog = qobject_cast<FileChooser*>(widget))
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
    const std::vector<FileChooser*> built = FileDialogs();
    ASSERT_EQ(built.size(), 2u);
    for (FileChooser* dialog : built)
        EXPECT_FALSE(dialog->isVisible());

    Watchdog watchdog("showing the dialogs built ahead");
    FileChooser* shown = nullptr;
    WhileShown({[&](FileChooser& d) { shown = &d; }}, [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(open.Execute());
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(std::find(built.begin(), built.end(), shown), built.end());
    EXPECT_EQ(shown->Kind(), FileDialogKind::Open);
    WhileShown({[&](FileChooser& d) { shown = &d; }}, [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(save.Execute());
    EXPECT_EQ(shown->Kind(), FileDialogKind::Save);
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

    FileChooser* first = nullptr;
    WhileShown({[&](FileChooser& d) {
                   first = &d;
                   d.GoTo(QFile::encodeName(folder));
                   TypeName(d, "typed");
               }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseSaveFile(TFilePath()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Kind(), FileDialogKind::Save);

    QString shownFolder, shownName;
    FileChooser* second = nullptr;
    WhileShown({[&](FileChooser& d) {
                   second = &d;
                   shownFolder = d.FolderText();
                   if (auto* edit = d.findChild<QLineEdit*>("fileNameEdit"))
                       shownName = edit->text();
               }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseSaveFile(TFilePath()));
    EXPECT_EQ(second, first);
    EXPECT_EQ(shownFolder, folder);
    EXPECT_EQ(shownName, "");
}

// Shown, a dialog lists what is made in its folder meanwhile, leaving the row the user is on and
// the name typed as they were.
TEST(FileDialogKept, ListsAFileMadeWhileItIsShown) {
    TempDir dir;
    dir.Write("a.bin", "1");
    dir.Write("b.bin", "2");
    QtModalHost host;
    Watchdog watchdog("listing a folder that changes while shown");
    bool listed = false;
    QString current, typed;
    std::vector<std::function<void(FileChooser&)>> steps{[&](FileChooser& d) {
        auto* view = d.findChild<QTreeView*>("treeView");
        view->setCurrentIndex(d.Entries().index(1, 0));
        d.findChild<QLineEdit*>("fileNameEdit")->setText("typed.bin");
        dir.Write("0.bin", "made first in order");
    }};
    steps.resize(9, [](FileChooser&) {}); // past the time the folder is read anew
    steps.push_back([&](FileChooser& d) {
        listed = Lists(d, "0.bin");
        auto* view = d.findChild<QTreeView*>("treeView");
        current = view->currentIndex().data().toString();
        typed = d.findChild<QLineEdit*>("fileNameEdit")->text();
    });
    WhileShown(steps, [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("x"))));
    EXPECT_TRUE(listed);
    EXPECT_EQ(current, "b.bin");
    EXPECT_EQ(typed, "typed.bin");
}

// A click on a column's header sorts by it, folders first, the row the user is on kept.
TEST(FileDialogKept, SortsByTheColumnChosen) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("dir1").c_str(), 0700), 0);
    dir.Write("b.txt", "333");
    dir.Write("a.bin", "1010101010");
    dir.Write("c.bin", "1");
    struct Sorted {
        int column;
        Qt::SortOrder order;
        QStringList rows;
    };
    const std::vector<Sorted> cases{
        {FolderModel::Size, Qt::AscendingOrder, {"dir1", "c.bin", "b.txt", "a.bin"}},
        {FolderModel::Size, Qt::DescendingOrder, {"dir1", "a.bin", "b.txt", "c.bin"}},
        {FolderModel::Type, Qt::AscendingOrder, {"dir1", "a.bin", "c.bin", "b.txt"}},
        {FolderModel::Name, Qt::DescendingOrder, {"dir1", "c.bin", "b.txt", "a.bin"}},
        {FolderModel::Name, Qt::AscendingOrder, {"dir1", "a.bin", "b.txt", "c.bin"}},
    };
    QtModalHost host;
    Watchdog watchdog("sorting the list");
    std::vector<QStringList> shown;
    std::vector<QString> current;
    WhileShown({[&](FileChooser& d) {
                   auto* view = d.findChild<QTreeView*>("treeView");
                   view->setCurrentIndex(d.Entries().index(2, 0)); // b.txt
                   for (const Sorted& c : cases) {
                       view->header()->setSortIndicator(c.column, c.order);
                       QStringList rows;
                       for (const FolderEntry& entry : d.Entries().Entries())
                           rows.append(entry.name);
                       shown.push_back(rows);
                       current.push_back(view->currentIndex().data().toString());
                   }
               }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("x"))));
    ASSERT_EQ(shown.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(shown[i], cases[i].rows) << i;
        EXPECT_EQ(current[i], "b.txt") << i;
    }
}

// Hidden, a kept dialog does not read its folder; shown again, it lists what the folder holds
// now.
TEST(FileDialogKept, ListsAFileMadeWhileItWasHidden) {
    TempDir dir;
    dir.Write("old.bin", "1");
    QtModalHost host;
    Watchdog watchdog("listing a changed folder");
    WhileShown({}, [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("old.bin"))));

    RunEventsFor(1100); // a new modification time for the folder, at a coarse clock
    dir.Write("new.bin", "2");
    bool listed = false;
    WhileShown({[](FileChooser&) {}, [&](FileChooser& d) { listed = Lists(d, "new.bin"); }},
               [](FileChooser& d) { d.reject(); });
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
    WhileShown({[&](FileChooser& d) {
                    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(edit, earlier + "/");
                },
                [](FileChooser&) {}},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    // Its completions close with it.
    for (FileChooser* dialog : FileDialogs())
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"); edit && edit->completer()) {
            EXPECT_FALSE(edit->completer()->popup()->isVisible());
        }

    RunEventsFor(1100);
    first.Write("new.bin", "2");
    bool listed = false;
    WhileShown({[&](FileChooser& d) { d.GoTo(QFile::encodeName(earlier)); }, [](FileChooser&) {},
                [&](FileChooser& d) { listed = Lists(d, "new.bin"); }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_TRUE(listed);
}

// Return in the name box, after each name typed in turn: a folder's name goes there, whether it
// was listed yet or not, and "." and ".." are taken from the folder shown; any other name is the
// answer, there or not.
struct TypedPath {
    const char* name;
    std::vector<const char*> typed; // "@" stands for the folder's own path
    const char* chosen;             // within the folder; null when the dialog stays open
};

void PrintTo(const TypedPath& c, std::ostream* os) {
    *os << c.name;
}

class FileDialogTyped : public testing::TestWithParam<TypedPath> {};

TEST_P(FileDialogTyped, GoesToAFolderOrAnswersWithAFile) {
    TempDir dir;
    dir.Write("one.bin", "1");
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
    dir.Write("sub/inner.bin", "2");
    ASSERT_EQ(::mkdir(dir.File("sub/deeper").c_str(), 0700), 0);
    const QString folder = QString::fromStdString(dir.Path());
    QtModalHost host;
    Watchdog watchdog("typing a path and Return");

    std::vector<std::function<void(FileChooser&)>> steps;
    for (const char* typed : GetParam().typed)
        steps.push_back([typed, folder](FileChooser& d) {
            auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
            edit->setText(QString(typed).replace("@", folder));
            QTest::keyClick(edit, Qt::Key_Return);
        });
    QString shownAtEnd;
    steps.push_back([&](FileChooser& d) { shownAtEnd = d.FolderText(); });
    const QPointer<QTimer> script = WhileShown(steps, [](FileChooser& d) { d.reject(); });
    const auto chosen = host.ChooseOpenFile(TFilePath::FromNative(dir.File("one.bin")));
    delete script.data();

    if (GetParam().chosen) {
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->Native(), dir.File(GetParam().chosen));
    } else {
        EXPECT_FALSE(chosen);
        EXPECT_EQ(shownAtEnd, folder + "/sub/deeper");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileDialogTyped,
    testing::Values(TypedPath{"AFileShown", {"one.bin"}, "one.bin"},
                    TypedPath{"AFolderThenAFileInIt", {"sub", "inner.bin"}, "sub/inner.bin"},
                    TypedPath{
                        "APathThroughAFolderNotListedYet", {"sub/inner.bin"}, "sub/inner.bin"},
                    TypedPath{"AFolderThenTheFolderAbove", {"sub/", "../one.bin"}, "one.bin"},
                    TypedPath{"AFullPath", {"@/sub/inner.bin"}, "sub/inner.bin"},
                    TypedPath{"AFileThatIsNotThere", {"sub/missing.bin"}, "sub/missing.bin"},
                    TypedPath{"FoldersOnly", {"sub", "deeper", "."}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Return on the row of the list that shows the entry named native.
void PressReturnOn(FileChooser& d, const QByteArray& native) {
    auto* view = d.findChild<QTreeView*>("treeView");
    const auto& entries = d.Entries().Entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const FolderEntry& e) { return e.native == native; });
    ASSERT_NE(found, entries.end()) << native.toStdString();
    view->setFocus();
    view->setCurrentIndex(d.Entries().index(static_cast<int>(found - entries.begin()), 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// What the Open dialog, offering offered, gives when Return is pressed on the row named native.
std::optional<TFilePath> OpenByReturnOn(QtModalHost& host, const QByteArray& native,
                                        const std::string& offered) {
    const QPointer<QTimer> script =
        WhileShown({[native](FileChooser& d) { PressReturnOn(d, native); }, [](FileChooser&) {}},
                   [](FileChooser& d) { d.reject(); });
    const auto chosen = host.ChooseOpenFile(TFilePath::FromNative(offered));
    delete script.data();
    return chosen;
}

// Return on a row of the list: a folder's row goes there, keeping the name typed for saving, and
// a file's row is the answer; the name typed is not taken as the answer besides.
TEST(FileDialogTyped, ReturnOnARowGoesToItsFolderOrAnswersWithItsFile) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
    dir.Write("sub/inner.bin", "1");
    QtModalHost host;
    Watchdog watchdog("Return on a row");
    QString shown, kept;
    WhileShown({[&](FileChooser& d) {
                    d.findChild<QLineEdit*>("fileNameEdit")->setText("typed.bin");
                    PressReturnOn(d, "sub");
                },
                [&](FileChooser& d) {
                    shown = d.FolderText();
                    kept = d.findChild<QLineEdit*>("fileNameEdit")->text();
                }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseSaveFile(TFilePath::FromNative(dir.File("x"))));
    EXPECT_EQ(shown, QString::fromStdString(dir.File("sub")));
    EXPECT_EQ(kept, "typed.bin");

    const auto chosen = OpenByReturnOn(host, "inner.bin", dir.File("sub/x"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Native(), dir.File("sub/inner.bin"));
}

// Each name is listed, one not in UTF-8 too, and a row picked is the entry it shows, even beside
// another entry whose name decodes the same.
TEST(FileDialogNames, ARowPickedIsTheEntryItShowsWhateverItsBytes) {
    TempDir dir;
    dir.Write("\xFF.bin", "1");
    dir.Write("\xFE.bin", "2");
    QtModalHost host;
    Watchdog watchdog("picking a name not in UTF-8");
    const auto chosen = OpenByReturnOn(host, "\xFE.bin", dir.File("x"));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Native(), dir.File("\xFE.bin"));
}

// A folder shown that was removed while the dialog was hidden gives way to the nearest folder
// that is there.
TEST(FileDialogKept, AFolderGoneGivesWayToTheNearestThere) {
    TempDir dir;
    const std::string gone = dir.File("gone/deeper");
    ASSERT_EQ(::mkdir(dir.File("gone").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(gone.c_str(), 0700), 0);
    QtModalHost host;
    Watchdog watchdog("showing a folder that is gone");
    WhileShown({}, [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(gone + "/x.bin")));
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(dir.File("gone").c_str()), 0);

    QString shown;
    WhileShown({[](FileChooser&) {}, [&](FileChooser& d) { shown = d.FolderText(); }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_EQ(shown, QString::fromStdString(dir.Path()));
}

// The name box completes from the folder typed so far, listed when first typed.
TEST(FileDialogNames, CompletesFromTheFolderTyped) {
    TempDir dir;
    for (const char* name : {"alpha.bin", "alpine.bin", "beta.bin"})
        dir.Write(name, "x");
    QtModalHost host;
    Watchdog watchdog("completing a typed path");
    int completions = -1;
    QString first;
    WhileShown({[&](FileChooser& d) {
                    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                    edit->setFocus();
                    QTest::keyClicks(edit, QString::fromStdString(dir.Path()) + "/al");
                },
                [&](FileChooser& d) {
                    QCompleter* completer = d.findChild<QLineEdit*>("fileNameEdit")->completer();
                    completions = completer->completionCount();
                    first = completer->currentCompletion();
                }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(first, QString::fromStdString(dir.File("alpha.bin")));
}

// Where the keyboard's keys go, as the window system would send them: the completions, while
// they are up, else the dialog's focus.
void PressKey(FileChooser& d, Qt::Key key) {
    QTest::keyClick(d.windowHandle(), key);
}

void TypeKeys(FileChooser& d, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(d.windowHandle(), c.toLatin1());
}

bool CompletionsShown(FileChooser& d) {
    return d.findChild<QLineEdit*>("fileNameEdit")->completer()->popup()->isVisible();
}

QAbstractButton* AcceptButton(FileChooser& d) {
    for (auto* button : d.findChildren<QPushButton*>())
        if (button->isDefault())
            return button;
    return nullptr;
}

// The full path of a file typed into the name box, the completions showing it, is the answer at
// the first Return or the first click on Open, however long the user waited and however often
// the folder was read anew meanwhile.
struct AcceptedBy {
    const char* name;
    std::function<void(FileChooser&)> accept;
};

void PrintTo(const AcceptedBy& c, std::ostream* os) {
    *os << c.name;
}

class FileDialogCompletions : public testing::TestWithParam<AcceptedBy> {};

TEST_P(FileDialogCompletions, TheFirstPressTakesWhatTheNameBoxHolds) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0700), 0);
    dir.Write("sub/inner.bin", "1");
    dir.Write("sub/inner.bin.bak", "2");
    QtModalHost host;
    Watchdog watchdog("accepting a name while its completions show");
    bool shownBefore = false;
    std::vector<std::function<void(FileChooser&)>> steps{[&](FileChooser& d) {
        d.findChild<QLineEdit*>("fileNameEdit")->clear();
        TypeKeys(d, QString::fromStdString(dir.File("sub/inner.bin")));
    }};
    steps.resize(10, [](FileChooser&) {}); // past the time the folder is read anew
    steps.push_back([&](FileChooser& d) {
        shownBefore = CompletionsShown(d);
        GetParam().accept(d);
    });
    const QPointer<QTimer> script = WhileShown(steps, [](FileChooser& d) { d.reject(); });
    const auto chosen = host.ChooseOpenFile(TFilePath::FromNative(dir.File("x")));
    delete script.data();
    EXPECT_TRUE(shownBefore);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Native(), dir.File("sub/inner.bin"));
}

INSTANTIATE_TEST_SUITE_P(
    Presses, FileDialogCompletions,
    testing::Values(AcceptedBy{"Return", [](FileChooser& d) { PressKey(d, Qt::Key_Return); }},
                    AcceptedBy{"ReturnWithTheListClosed",
                               [](FileChooser& d) {
                                   PressKey(d, Qt::Key_Escape);
                                   PressKey(d, Qt::Key_Return);
                               }},
                    AcceptedBy{"ClickOnOpenWithTheListClosed",
                               [](FileChooser& d) {
                                   PressKey(d, Qt::Key_Escape);
                                   QTest::mouseClick(AcceptButton(d), Qt::LeftButton);
                               }},
                    AcceptedBy{"Enter", [](FileChooser& d) { PressKey(d, Qt::Key_Enter); }},
                    AcceptedBy{"ClickOnOpen",
                               [](FileChooser& d) {
                                   QAbstractButton* button = AcceptButton(d);
                                   const QPoint at = button->mapTo(&d, button->rect().center());
                                   QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, at);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// A completion is taken only once the user has moved into the list: Down, then Return, puts it
// into the name box, and the next Return opens it. A folder read anew does not open the list
// again after the user closed it.
TEST(FileDialogCompletions, ArrowsIntoTheListThenReturnTakeACompletion) {
    TempDir dir;
    for (const char* name : {"alpha.bin", "alpine.bin", "beta.bin"})
        dir.Write(name, "x");
    QtModalHost host;
    Watchdog watchdog("taking a completion");
    bool shown = false, shownAfterEscape = true, openAfterTaking = false;
    QString taken;
    std::vector<std::function<void(FileChooser&)>> steps{
        [&](FileChooser& d) {
            d.findChild<QLineEdit*>("fileNameEdit")->clear();
            TypeKeys(d, "al");
        },
        [](FileChooser&) {},
        [&](FileChooser& d) {
            shown = CompletionsShown(d);
            PressKey(d, Qt::Key_Escape);
        }};
    steps.resize(11, [](FileChooser&) {}); // past the time the folder is read anew
    steps.push_back([&](FileChooser& d) {
        shownAfterEscape = CompletionsShown(d);
        TypeKeys(d, "p");
    });
    steps.push_back([&](FileChooser& d) {
        PressKey(d, Qt::Key_Down);
        PressKey(d, Qt::Key_Return);
        taken = d.findChild<QLineEdit*>("fileNameEdit")->text();
        openAfterTaking = d.isVisible();
    });
    steps.push_back([](FileChooser& d) { PressKey(d, Qt::Key_Return); });
    const QPointer<QTimer> script = WhileShown(steps, [](FileChooser& d) { d.reject(); });
    const auto chosen = host.ChooseOpenFile(TFilePath::FromNative(dir.File("x")));
    delete script.data();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(shownAfterEscape);
    EXPECT_EQ(taken, "alpha.bin");
    EXPECT_TRUE(openAfterTaking);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Native(), dir.File("alpha.bin"));
}

// Answers the next input box with text, then closes the message box that may follow, telling
// its text.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QString text) : text_(std::move(text)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                input->setTextValue(text_);
                input->accept();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                message = box->text();
                box->accept();
            }
        });
        timer_.start(50);
    }
    QString message;

private:
    QString text_;
    QTimer timer_;
};

// New Folder makes the folder named in the folder shown and goes there; where it cannot be made
// (for root too: /proc takes no folder), it says why and the dialog stays where it was.
TEST(FileDialogFolders, NewFolderMakesItOrSaysWhyNot) {
    TempDir dir;
    QtModalHost host;
    Watchdog watchdog("making a folder");
    struct Made {
        QByteArray in;
        QString name;
        QString shown, message;
    };
    std::vector<Made> cases{{QFile::encodeName(QString::fromStdString(dir.Path())), "made", {}, {}},
                            {"/proc", "made", {}, {}},
                            {QFile::encodeName(QString::fromStdString(dir.Path())), "a/b", {}, {}}};
    for (Made& c : cases) {
        BoxAnswerer answerer(c.name);
        WhileShown({[&](FileChooser& d) { d.GoTo(c.in); },
                    [&](FileChooser& d) {
                        QTest::mouseClick(d.findChild<QToolButton*>("newFolderButton"),
                                          Qt::LeftButton);
                        c.shown = d.FolderText();
                    }},
                   [](FileChooser& d) { d.reject(); });
        EXPECT_FALSE(host.ChooseSaveFile(TFilePath()));
        c.message = answerer.message;
    }
    EXPECT_EQ(cases[0].shown, QString::fromStdString(dir.File("made")));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.File("made"))).isDir());
    EXPECT_EQ(cases[0].message, "");
    EXPECT_EQ(cases[1].shown, "/proc");
    EXPECT_TRUE(cases[1].message.startsWith("The folder \"made\" cannot be made: "))
        << cases[1].message.toStdString();
    EXPECT_EQ(cases[2].shown, QString::fromStdString(dir.Path()));
    EXPECT_FALSE(cases[2].message.isEmpty());
    EXPECT_FALSE(QFileInfo(QString::fromStdString(dir.File("a"))).exists());
}

// Names beginning with a dot are left out of the list and the completions until Ctrl+H shows
// them; Ctrl+H again leaves them out.
TEST(FileDialogFolders, CtrlHShowsAndHidesHiddenFiles) {
    TempDir dir;
    dir.Write(".secret", "1");
    dir.Write("plain", "2");
    QtModalHost host;
    Watchdog watchdog("showing hidden files");
    std::vector<bool> listed;
    std::vector<int> completions;
    const auto look = [&](FileChooser& d) {
        listed.push_back(Lists(d, ".secret"));
        QCompleter* completer = d.findChild<QLineEdit*>("fileNameEdit")->completer();
        completer->setCompletionPrefix(QString::fromStdString(dir.Path()) + "/.");
        completions.push_back(completer->completionCount());
    };
    WhileShown(
        {[&](FileChooser& d) {
             auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
             edit->setFocus();
             edit->clear();
             TypeKeys(d, QString::fromStdString(dir.Path()) + "/");
         },
         look,
         [&](FileChooser& d) { QTest::keyClick(d.windowHandle(), Qt::Key_H, Qt::ControlModifier); },
         look,
         [&](FileChooser& d) { QTest::keyClick(d.windowHandle(), Qt::Key_H, Qt::ControlModifier); },
         look},
        [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("x"))));
    EXPECT_EQ(listed, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(completions, (std::vector<int>{0, 1, 0}));
}

// The side list holds home, the user's folders that are there, the shared bookmarks (file URLs
// only, with their labels), the removable volumes mounted, and the root; a click on one goes
// there.
TEST(FileDialogFolders, PlacesHoldTheDesktopsFolders) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("config").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("config/gtk-3.0").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("Docs").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir.File("marked place").c_str(), 0700), 0);
    dir.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + dir.File("Docs") +
                                           "\"\nXDG_MUSIC_DIR=\"" + dir.File("NoMusic") + "\"\n");
    const std::string marked = QUrl::fromLocalFile(QString::fromStdString(dir.File("marked place")))
                                   .toEncoded()
                                   .toStdString();
    dir.Write("config/gtk-3.0/bookmarks",
              marked + " Work\nsftp://host/folder Remote\n" + marked + "\n");
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.File("config")));
    QtModalHost host;
    Watchdog watchdog("listing the places");
    QStringList labels, folders;
    QString shown;
    WhileShown({[&](FileChooser& d) {
                    auto* places = d.findChild<QListWidget*>("sidebar");
                    for (int row = 0; row < places->count(); ++row) {
                        labels.append(places->item(row)->text());
                        folders.append(
                            QFile::decodeName(places->item(row)->data(Qt::UserRole).toByteArray()));
                    }
                    const QList<QListWidgetItem*> work =
                        places->findItems("Work", Qt::MatchExactly);
                    if (!work.isEmpty())
                        QTest::mouseClick(places->viewport(), Qt::LeftButton, {},
                                          places->visualItemRect(work.front()).center());
                },
                [&](FileChooser& d) { shown = d.FolderText(); }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath()));
    qputenv("XDG_CONFIG_HOME", previous);
    const QString home = QDir::homePath();
    const QString place = QString::fromStdString(dir.File("marked place"));
    ASSERT_GE(labels.size(), 5);
    EXPECT_EQ(labels.front(), "Home");
    EXPECT_EQ(folders.front(), home);
    EXPECT_EQ(labels.back(), "File System");
    EXPECT_EQ(folders.back(), "/");
    EXPECT_TRUE(folders.contains(QString::fromStdString(dir.File("Docs"))));
    EXPECT_FALSE(folders.contains(QString::fromStdString(dir.File("NoMusic"))));
    EXPECT_EQ(labels.mid(labels.indexOf("Work"), 2), (QStringList{"Work", "marked place"}));
    EXPECT_EQ(folders.count(place), 2);
    EXPECT_FALSE(labels.contains("Remote"));
    EXPECT_EQ(shown, place);
}

// Removable volumes are the mount points under /media and /run/media, their escapes read.
TEST(FileDialogFolders, VolumesAreTheRemovableMounts) {
    const QByteArray mounts = "/dev/sda1 / ext4 rw 0 0\n"
                              "/dev/sdb1 /media/user/USB\\040STICK vfat rw 0 0\n"
                              "/dev/sdc1 /run/media/user/CARD exfat rw 0 0\n"
                              "proc /proc proc rw 0 0\n";
    std::vector<QString> labels;
    std::vector<QByteArray> folders;
    for (const DesktopPlace& place : ReadVolumes(mounts)) {
        labels.push_back(place.label);
        folders.push_back(place.folder);
    }
    EXPECT_EQ(labels, (std::vector<QString>{"USB STICK", "CARD"}));
    EXPECT_EQ(folders, (std::vector<QByteArray>{"/media/user/USB STICK", "/run/media/user/CARD"}));
}

// A file system that answers nothing until released: the window must go on answering, show
// what was read before it stopped, and list the rest once it answers.
class HeldFolders : public FolderSource {
public:
    bool Read(const QByteArray& folder, const std::function<bool(std::vector<FolderEntry>&)>& take,
              int& errorNumber) override {
        // Past the time after which what was read is shown.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<FolderEntry> early{{"early.bin", "early.bin", false, 1, 0}};
        if (!take(early))
            return true;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return open_; });
        lock.unlock();
        return LocalFolders()->Read(folder, take, errorNumber);
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
};

TEST(FileDialogBrowsing, StaysLiveWhileTheFileSystemDoesNotAnswer) {
    TempDir dir;
    dir.Write("later.bin", "1");
    const auto held = std::make_shared<HeldFolders>();
    UseFolderSource(held);
    QtModalHost host;
    Watchdog watchdog("a file system that does not answer");
    bool earlyShown = false, laterShown = true, laterShownOnRelease = false;
    QString typed;
    WhileShown({[&](FileChooser& d) {
                    earlyShown = Lists(d, "early.bin");
                    laterShown = Lists(d, "later.bin");
                    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(edit, QString::fromStdString(dir.Path()) + "/lat");
                    typed = edit->text();
                    held->Release();
                },
                [](FileChooser&) {},
                [&](FileChooser& d) { laterShownOnRelease = Lists(d, "later.bin"); }},
               [](FileChooser& d) { d.reject(); });
    EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("later.bin"))));
    held->Release();
    UseFolderSource(nullptr);
    EXPECT_TRUE(earlyShown);
    EXPECT_FALSE(laterShown);
    EXPECT_EQ(typed, QString::fromStdString(dir.Path()) + "/lat");
    EXPECT_TRUE(laterShownOnRelease);
}

// A file system that refuses to read one folder, as it does a folder of mode 0000 to any user
// but root, who runs the suite.
class RefusingFolders : public FolderSource {
public:
    RefusingFolders(QByteArray refused, int error) : refused_(std::move(refused)), error_(error) {}
    bool Read(const QByteArray& folder, const std::function<bool(std::vector<FolderEntry>&)>& take,
              int& errorNumber) override {
        if (folder == refused_) {
            errorNumber = error_;
            return false;
        }
        return LocalFolders()->Read(folder, take, errorNumber);
    }

private:
    const QByteArray refused_;
    const int error_;
};

// A folder that is there but cannot be read says why where its list would be, and stays the
// folder shown; the message goes as soon as a folder that can be read is shown.
TEST(FileDialogBrowsing, SaysWhyAFolderCannotBeRead) {
    for (const int error : {EACCES, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        TempDir dir;
        ASSERT_EQ(::mkdir(dir.File("locked").c_str(), 0700), 0);
        dir.Write("locked/hidden.bin", "1");
        const QByteArray locked = QFile::encodeName(QString::fromStdString(dir.File("locked")));
        UseFolderSource(std::make_shared<RefusingFolders>(locked, error));
        QtModalHost host;
        Watchdog watchdog("showing a folder that cannot be read");
        const auto message = [](FileChooser& d) {
            auto* label = d.findChild<QLabel*>("folderMessage");
            return label && label->isVisible() ? label->text() : QString();
        };
        QString refusedMessage, readableMessage, shown;
        int refusedRows = -1;
        bool readableListed = false;
        WhileShown({[&](FileChooser& d) { d.GoTo(locked); },
                    [&](FileChooser& d) {
                        refusedMessage = message(d);
                        refusedRows = d.Entries().rowCount();
                        shown = d.FolderText();
                        d.GoTo(QFile::encodeName(QString::fromStdString(dir.Path())));
                    },
                    [&](FileChooser& d) {
                        readableMessage = message(d);
                        readableListed = Lists(d, "locked");
                    }},
                   [](FileChooser& d) { d.reject(); });
        EXPECT_FALSE(host.ChooseOpenFile(TFilePath::FromNative(dir.File("x"))));
        UseFolderSource(nullptr);
        EXPECT_EQ(refusedMessage, QString("This folder cannot be read: %1.")
                                      .arg(QString::fromLocal8Bit(std::strerror(error))));
        EXPECT_EQ(refusedRows, 0);
        EXPECT_EQ(shown, QFile::decodeName(locked));
        EXPECT_EQ(readableMessage, "");
        EXPECT_TRUE(readableListed);
    }
}

} // namespace
