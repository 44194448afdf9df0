// 10,000 bookmarks on a 1 GiB file: a page drawn with its bands against the same page with no
// bookmarks, an insert at the start followed by every bookmark, and the kept list loaded as Open
// loads it.
#include "BenchFiles.h"
#include "GoalLabel.h"
#include "SilentHost.h"

#include "bookmarks/BookmarkList.h"
#include "bookmarks/BookmarkStore.h"
#include "document/Document.h"
#include "editor/BookmarkCommands.h"
#include "editor/Form1.h"
#include "platform/Menu.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/qt/FormWindow.h"
#include "platform/qt/Widgets.h"
#include "storage/OpenLimit.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMarks = 10'000;
// The middle of the 1 GiB file, so about half of the spread bookmarks lie before the measured page
// and half after it.
constexpr int64_t kPage = int64_t{512} << 20;

double Seconds(Clock::duration elapsed) {
    return std::chrono::duration<double>(elapsed).count();
}

// 10,000 bookmarks spread over the file, twenty of them on the measured page.
std::vector<Bookmark> SpreadMarks() {
    std::vector<Bookmark> marks;
    for (int i = 0; i < kMarks - 20; ++i) {
        Bookmark mark;
        // The division gives steps of 107374 bytes, so with at most 40 bytes each these never
        // overlap. The one nearest before kPage starts at 536870000, 912 bytes short of it.
        mark.offset = (kHugeSize / kMarks) * i;
        mark.length = 1 + i % 40;
        mark.name = "Bookmark " + std::to_string(i + 1);
        marks.push_back(mark);
    }
    for (int i = 0; i < 20; ++i) {
        Bookmark mark;
        // Offsets run from kPage to kPage + 266, and with lengths of 1 to 5 the twenty stay apart
        // from each other.
        mark.offset = kPage + i * 14;
        mark.length = 1 + i % 5;
        mark.colour = static_cast<BookmarkColour>(i % 5);
        mark.name = "On the page " + std::to_string(i);
        marks.push_back(mark);
    }
    return marks;
}

// The benchmark's bookmark file, removed at its end.
struct MarksFile {
    // path is initialised before this body runs, although it is declared below, because members
    // are set up before the constructor's body.
    MarksFile() { WriteBookmarkFileAt(path, SpreadMarks()); }
    ~MarksFile() { std::remove(path.c_str()); }
    std::string path = "/tmp/orlimo-bench-marks-" + std::to_string(getpid()) + ".json";
};

// Answers the file chooser without a dialog. file has to be set before the import command is
// clicked, since it is empty until then.
class ImportingHost : public SilentHost {
public:
    std::optional<TFilePath> ChooseOpenFile(const TFilePath&) override { return file; }
    std::optional<TFilePath> file;
};

// Read from disk as needed, as a file of that size is.
struct OnDemand {
    // The limit is shared beyond this object, so the destructor resets it for the benchmarks that
    // follow.
    OnDemand() { SetInMemoryOpenLimit(0); }
    ~OnDemand() { SetInMemoryOpenLimit(std::nullopt); }
};

// Seconds for rounds of CitescDinStream plus drawing the grid into an image. The image is made
// before the clock starts, and its size is that of the viewport at that time.
double PaintSeconds(TForm1& form, int rounds) {
    QImage image(WidgetOf(form.Grid)->viewport()->size(), QImage::Format_RGB32);
    const auto started = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        form.CitescDinStream();
        QPainter painter(&image);
        WidgetOf(form.Grid)->viewport()->render(&painter);
    }
    return Seconds(Clock::now() - started);
}

void BM_BookmarksPageDrawn(benchmark::State& state) {
    // Declared before the windows and so destroyed after them: the limit stays at 0 for as long as
    // they exist.
    const OnDemand onDemand;
    const MarksFile marks;
    ImportingHost host;
    const TFilePath file = TFilePath::FromNative(HugeFile());
    TForm1 plain(nullptr);
    TForm1 marked(nullptr);
    for (TForm1* form : {&plain, &marked}) {
        WindowOf(*form).show();
        form->OpenPath(file);
        form->tr1->SetPosition(kPage);
        // Lets the events queued by showing and opening run now, so that they do not fall into the
        // timed painting.
        QCoreApplication::processEvents();
    }
    host.file = TFilePath::FromNative(marks.path);
    // Only marked imports the list; plain gets the same file and position, so the bookmarks are
    // what sets the two apart.
    dynamic_cast<TMenuItem*>(marked.FindComponent("ImportBookmarks1"))->Click();
    double with = 0;
    double without = 0;
    for (auto _ : state) {
        // Both windows are painted in each round, so a slow spell of the machine tends to strike
        // both sums.
        without += PaintSeconds(plain, 20);
        with += PaintSeconds(marked, 20);
    }
    // Shown with the result so that an import that fell short of 10,000 can be seen.
    state.counters["marks"] = static_cast<double>(marked.Bookmarks().List().All().size());
    state.SetLabel(GoalLabel("page with bands <= 1.1x without", with / without, 1.1));
}
BENCHMARK(BM_BookmarksPageDrawn)->Unit(benchmark::kMillisecond)->Iterations(20);

// An insert at the start as the window makes it: journaled, and followed by every bookmark.
void BM_BookmarksInsertAtStart(benchmark::State& state) {
    const OnDemand onDemand;
    const MarksFile marks;
    ImportingHost host;
    const TFilePath file = TFilePath::FromNative(HugeFile());
    TForm1 plain(nullptr);
    TForm1 marked(nullptr);
    for (TForm1* form : {&plain, &marked})
        form->OpenPath(file);
    host.file = TFilePath::FromNative(marks.path);
    dynamic_cast<TMenuItem*>(marked.FindComponent("ImportBookmarks1"))->Click();
    const uint8_t byte = 0x41;
    double with = 0;
    double without = 0;
    int64_t inserts = 0;
    for (auto _ : state) {
        auto started = Clock::now();
        // An empty range at offset 0 replaced by one byte is an insert. Both documents grow by a
        // byte a round, so the two stay comparable.
        plain.State().FileImage().Doc().Replace({0, 0}, {&byte, 1});
        without += Seconds(Clock::now() - started);
        started = Clock::now();
        marked.State().FileImage().Doc().Replace({0, 0}, {&byte, 1});
        with += Seconds(Clock::now() - started);
        ++inserts;
    }
    // Average milliseconds for the window with bookmarks alone; the time the framework measures
    // takes in both windows.
    const double ms = with / static_cast<double>(inserts) * 1000;
    char alone[48];
    std::snprintf(alone, sizeof alone, "%.2fx the insert alone", with / without);
    state.SetLabel(GoalLabel("insert at the start <= 1 ms", ms, 1.0, alone));
}
BENCHMARK(BM_BookmarksInsertAtStart)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The kept list of 10,000 read, checked and taken on, as Open takes it.
void BM_BookmarksLoadedAtOpen(benchmark::State& state) {
    const std::string folder = "/tmp/orlimo-bench-state-" + std::to_string(getpid());
    (void)mkdir(folder.c_str(), 0700);
    const BookmarkStore store(folder);
    const BookmarkedFile file{HugeFile(), FileIdentity::AtPath(HugeFile()), false};
    // Written once, outside the loop, so that the rounds time reading only.
    store.Keep(file, SpreadMarks());
    double seconds = 0;
    int64_t loads = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        BookmarkStore::Kept kept = store.Load(file.path);
        BookmarkList list;
        list.ReplaceAll(std::move(kept.contents->marks));
        // Taken before kept and list go out of scope, so freeing them is not counted.
        seconds += Seconds(Clock::now() - started);
        ++loads;
    }
    // rmdir removes only an empty folder, so the kept list is replaced by an empty one first.
    store.Keep(file, {});
    (void)rmdir(folder.c_str());
    state.SetLabel(
        GoalLabel("list loaded <= 20 ms", seconds / static_cast<double>(loads) * 1000, 20.0));
}
BENCHMARK(BM_BookmarksLoadedAtOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
