// File > Open in a folder of 10,000 files, with the window live: the longest stretch the event
// loop goes without running from the command until the dialog is up, and while a 60-character
// path is typed into its name box one key at a time; for the first open after start-up apart
// from the later ones, with the processor time spent in the longest stretch, and against the
// longest stretch of the same window left idle as long, in the same run. The program starts in
// the large folder, so the first dialog shows it. Once on the local file system, and once on
// one whose every call takes a fifth of a second to answer. Then the desktop's dialog through its
// portal (here a stand-in on a bus of the bench's own, answering with the typed path once the
// time the typing takes has passed): the longest stretch from the request until its answer,
// the window shown, against the same window left idle.
#include "EventLoopGap.h"

#include "editor/Form1.h"
#include "platform/qt/DesktopFileChooser.h"
#include "platform/qt/FileChooser.h"
#include "platform/qt/FolderLister.h"
#include "platform/qt/QtModalHost.h"
#include "tests/support/FakePortal.h"
#include "tests/support/PrivateSessionBus.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kFiles = 10000;
constexpr int kTypedLength = 60;
constexpr int kKeyIntervalMs = 30; // faster than anyone types, slow enough not to merge keys
constexpr int kSettleMs = 500;     // after the last key, for the work it leaves behind
constexpr int kStartIdleMs = 1500; // the window left alone after start-up

// A folder of kFiles empty files whose names share their start, so that every key typed into
// the name box leaves thousands of completions; removed at exit.
struct LargeFolder {
    LargeFolder() {
        char name[] = "/tmp/orlimo-dialog-XXXXXX";
        if (!::mkdtemp(name))
            std::abort();
        path = name;
        const size_t nameLength = kTypedLength - path.size() - 1;
        for (int i = 0; i < kFiles; ++i) {
            std::string file = "record-" + std::to_string(100000 + i).substr(1) + "-";
            file.resize(nameLength - 4, 'x');
            file += ".bin";
            const std::string full = path + "/" + file;
            const int fd = ::open(full.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                std::abort();
            ::close(fd);
            if (i == kFiles / 2)
                typed = full;
        }
    }
    ~LargeFolder() { QDir(QString::fromStdString(path)).removeRecursively(); }

    std::string path;
    std::string typed; // the path of one of its files, kTypedLength characters long
};

const LargeFolder& Folder() {
    static const LargeFolder folder;
    return folder;
}

struct Gaps {
    double toShown = 0; // from the command until the dialog is up
    double typing = 0;  // from the first key until the work of the last has settled
    double toShownWork = 0, typingWork = 0; // the processor time within those gaps
    double shownMs = 0;                     // how long the dialog took to come up
    bool ok = false;
};

// File > Open; once the dialog is up, replaces its name box's text with text, one key per
// kKeyIntervalMs, waits kSettleMs and cancels.
Gaps OpenAndType(TForm1& editor, const QString& text) {
    Gaps gaps;
    QElapsedTimer clock;
    EventLoopGap loop;
    bool done = false;
    int next = -1; // the next character to type; -1 until the dialog is up
    QElapsedTimer settling;
    QTimer typist;
    typist.setTimerType(Qt::PreciseTimer);
    typist.setInterval(1);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<FileChooser*>(modal);
        if (modal && !dialog) {
            std::fprintf(stderr, "an unexpected modal window: %s\n",
                         modal->metaObject()->className());
            std::abort();
        }
        if (!dialog || !dialog->isVisible())
            return;
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (next < 0) {
            gaps.shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            gaps.toShown = loop.TakeLongest();
            gaps.toShownWork = loop.TakeLongestWork();
            typist.setInterval(kKeyIntervalMs);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            next = 0;
        } else if (next < text.size()) {
            QTest::keyClicks(edit, text.mid(next++, 1));
            if (next == text.size())
                settling.start();
        } else if (settling.elapsed() >= kSettleMs) {
            gaps.ok = edit->text() == text;
            gaps.typing = loop.TakeLongest();
            gaps.typingWork = loop.TakeLongestWork();
            typist.stop();
            dialog->reject();
        }
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        typist.start();
        editor.Open1Click(nullptr);
        done = true;
    });
    loop.RunUntil([&] { return done; });
    return gaps;
}

struct Idle {
    double gap = 0, work = 0;
};

Idle IdleGap(int ms) {
    QElapsedTimer clock;
    clock.start();
    EventLoopGap loop;
    loop.RunUntil([&] { return clock.elapsed() >= ms; });
    return {loop.TakeLongest(), loop.TakeLongestWork()};
}

// A mount that answers slowly: the opening of a folder, and each batch of its entries, a fifth
// of a second each.
class SlowFolders : public FolderSource {
public:
    bool Read(const QByteArray& folder, const std::function<bool(std::vector<FolderEntry>&)>& take,
              int& errorNumber) override {
        Wait();
        return local_->Read(
            folder,
            [&](std::vector<FolderEntry>& batch) {
                Wait();
                return take(batch);
            },
            errorNumber);
    }

private:
    static void Wait() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
    std::shared_ptr<FolderSource> local_ = LocalFolders();
};

void OpenDialogInALargeFolder(benchmark::State& state, bool slow) {
    setenv("ORLIMO_FILE_DIALOG", "own", 1);
    const LargeFolder& folder = Folder();
    if (slow)
        UseFolderSource(std::make_shared<SlowFolders>());
    const QString typed = QString::fromStdString(folder.typed);
    // The first dialog opens where the program was started: in the large folder.
    const QString startedIn = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder.path));

    Idle startIdle, idle;
    double firstOpen = 0, open = 0, firstTyping = 0, typing = 0, shownMs = 0, openWork = 0,
           typingWork = 0;
    bool ok = true;
    {
        TForm1 editor(nullptr);
        editor.Show();
        startIdle = IdleGap(kStartIdleMs);
        bool first = true;
        for (auto _ : state) {
            const Gaps gaps = OpenAndType(editor, typed);
            (first ? firstOpen : open) = std::max(first ? firstOpen : open, gaps.toShown);
            (first ? firstTyping : typing) = std::max(first ? firstTyping : typing, gaps.typing);
            openWork = std::max(openWork, gaps.toShownWork);
            typingWork = std::max(typingWork, gaps.typingWork);
            shownMs += gaps.shownMs;
            ok = ok && gaps.ok;
            first = false;
            const Idle after = IdleGap(kTypedLength * kKeyIntervalMs + kSettleMs);
            idle = {std::max(idle.gap, after.gap), std::max(idle.work, after.work)};
        }
    }
    UseFolderSource(nullptr);
    QDir::setCurrent(startedIn);
    if (!ok)
        state.SkipWithError("the name box did not take the typed path");
    state.counters["start_idle_gap_ms"] = startIdle.gap;
    state.counters["start_idle_work_ms"] = startIdle.work;
    state.counters["first_open_gap_ms"] = firstOpen;
    state.counters["open_gap_ms"] = open;
    state.counters["first_typing_gap_ms"] = firstTyping;
    state.counters["typing_gap_ms"] = typing;
    state.counters["idle_gap_ms"] = idle.gap;
    state.counters["idle_work_ms"] = idle.work;
    state.counters["open_work_ms"] = openWork;
    state.counters["typing_work_ms"] = typingWork;
    state.counters["open_to_shown_ms"] = shownMs / static_cast<double>(state.iterations());
    state.counters["typing_to_idle"] = std::max(firstTyping, typing) / idle.gap;
    state.SetLabel("goal: every gap < 50 ms");
}
void BM_OpenDialogInALargeFolder(benchmark::State& state) {
    OpenDialogInALargeFolder(state, false);
}
BENCHMARK(BM_OpenDialogInALargeFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenDialogOnASlowFileSystem(benchmark::State& state) {
    OpenDialogInALargeFolder(state, true);
}
BENCHMARK(BM_OpenDialogOnASlowFileSystem)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenDesktopDialogInALargeFolder(benchmark::State& state) {
    const LargeFolder& folder = Folder();
    if (PrivateSessionBus().empty()) {
        state.SkipWithError("no dbus-daemon for a bus of the bench's own");
        return;
    }
    setenv("ORLIMO_FILE_DIALOG", "desktop", 1);
    ForgetDesktopChooser();
    const QString startedIn = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folder.path));
    const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(folder.typed)).toEncoded();
    FakePortal portal(Answer::File, uri, kTypedLength * kKeyIntervalMs + kSettleMs);
    double firstOpen = 0, open = 0, shownMs = 0;
    Idle idle;
    bool ok = portal.Register();
    {
        TForm1 editor(nullptr);
        editor.Show();
        IdleGap(kStartIdleMs);
        bool first = true;
        for (auto _ : state) {
            QElapsedTimer clock;
            EventLoopGap loop;
            bool done = false;
            QTimer::singleShot(0, [&] {
                clock.start();
                const auto chosen = QtModalHost().ChooseOpenFile(TFilePath());
                ok = ok && chosen && chosen->Native() == folder.typed;
                done = true;
            });
            loop.RunUntil([&] { return done; });
            (first ? firstOpen : open) = std::max(first ? firstOpen : open, loop.TakeLongest());
            first = false;
            shownMs += static_cast<double>(clock.nsecsElapsed()) / 1e6;
            const Idle after = IdleGap(kTypedLength * kKeyIntervalMs + kSettleMs);
            idle = {std::max(idle.gap, after.gap), std::max(idle.work, after.work)};
        }
    }
    QDir::setCurrent(startedIn);
    setenv("ORLIMO_FILE_DIALOG", "own", 1);
    ok = ok && portal.calls == static_cast<int>(state.iterations());
    if (!ok)
        state.SkipWithError("the stand-in portal was not asked, or its answer was lost");
    state.counters["first_open_gap_ms"] = firstOpen;
    state.counters["open_gap_ms"] = open;
    state.counters["idle_gap_ms"] = idle.gap;
    state.counters["open_to_idle"] = std::max(firstOpen, open) / idle.gap;
    state.counters["open_to_answer_ms"] = shownMs / static_cast<double>(state.iterations());
    state.SetLabel("goal: every gap < 50 ms");
}
BENCHMARK(BM_OpenDesktopDialogInALargeFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
