// Copy As and Paste Bytes of 64 MiB with the window live, against formatting and reading the same
// bytes alone; a million scattered inserts against as many overwrites; and a save of 1 GiB after a
// thousand inserts against write+fsync of the same size, all in the same run.
#include "BenchFiles.h"
#include "BenchImage.h"
#include "EventLoopGap.h"
#include "SilentHost.h"

#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "editor/CopyFormats.h"
#include "editor/Form1.h"
#include "editor/PastedBytes.h"
#include "platform/Menu.h"
#include "session/DocumentSave.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
// 67,108,864 bytes: the size of the image that is copied whole, and the number of bytes the paste
// puts in.
constexpr int64_t kClipboardBytes = int64_t{64} << 20;

// In seconds, so the callers scale it by 1000, 1e6 or 1e9 for the unit in the counter's name.
double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_SelectAllAndCopyAsHex64MiB(benchmark::State& state) {
    SilentHost host;
    TForm1 form(nullptr);
    ShowImage(form, PatternBytes(kClipboardBytes));
    double copy = 0, format = 0, gap = 0;
    for (auto _ : state) {
        EventLoopGap loop;
        // Started before the clicks and read once Busy() is false, so both the time inside the
        // click handlers and the work that goes on after they return count as the copy.
        const auto started = Clock::now();
        form.SelectAll1->Click();
        form.CopyAsHex1->Click();
        // The worst gap over the passes is kept, not a mean: one long stall must not be averaged
        // away.
        gap = std::max(gap, loop.RunUntil([&] { return !form.Busy(); }));
        copy += Since(started);
        const auto alone = Clock::now();
        // The buffer is allocated and filled after the clock started, so the baseline holds the
        // read as well as the formatting.
        std::vector<uint8_t> bytes(static_cast<size_t>(kClipboardBytes));
        (void)form.State().FileImage().Doc().Read(0, bytes);
        benchmark::DoNotOptimize(FormatBytes(bytes, CopyFormat::Hex));
        format += Since(alone);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["copy_ms"] = 1000 * copy / n;
    // Both sums cover the same passes, so the ratio needs no division by n.
    state.counters["copy_to_format"] = copy / format;
    state.counters["longest_gap_ms"] = gap;
    state.SetLabel("goal: copy < 1000 ms, gap < 50 ms");
}
BENCHMARK(BM_SelectAllAndCopyAsHex64MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteBytes64MiB(benchmark::State& state) {
    SilentHost host;
    TForm1 form(nullptr);
    ShowImage(form, PatternBytes(1 << 20));
    const std::vector<uint8_t> pasted = PatternBytes(kClipboardBytes);
    // Kept for the whole run: the clipboard is filled from it, and the baseline below parses the
    // same characters.
    const std::string text = FormatBytes(pasted, CopyFormat::Hex);
    QGuiApplication::clipboard()->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    double paste = 0, read = 0, gap = 0;
    for (auto _ : state) {
        EventLoopGap loop;
        const auto started = Clock::now();
        form.PasteBytes1->Click();
        gap = std::max(gap, loop.RunUntil([&] { return !form.Busy(); }));
        paste += Since(started);
        // On the first pass the image held 1 MiB, so a size of 64 MiB or more can only come from
        // the paste. The window is not reset between passes.
        if (form.State().FileImage().Size() < kClipboardBytes)
            state.SkipWithError("the paste did not land");
        const auto alone = Clock::now();
        benchmark::DoNotOptimize(PastedBytes(text));
        read += Since(alone);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["paste_ms"] = 1000 * paste / n;
    state.counters["paste_to_read"] = paste / read;
    state.counters["longest_gap_ms"] = gap;
    state.SetLabel("goal: paste < 1000 ms, gap < 50 ms");
}
BENCHMARK(BM_PasteBytes64MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Spreads consecutive i over [0, size); size must be above zero. With size 67,108,864, i = 0, 1, 2
// give 0, 37,190,065 and 7,271,266. The multiplier is odd, so for a power-of-two size no place
// repeats while i < size. The product fits 64 bits up to i of about 3.4 billion, far above the
// million used here.
int64_t Scattered(int64_t i, int64_t size) {
    return (i * 2654435761LL) % size;
}

void BM_MillionScatteredInserts(benchmark::State& state) {
    constexpr int64_t kEdits = 1000000;
    const auto source = std::make_shared<MemorySource>(PatternBytes(int64_t{64} << 20));
    double inserts = 0, overwrites = 0, bytesPerEdit = 0;
    for (auto _ : state) {
        PieceTable inserted(source);
        // Taken before the edits, so that what the empty table already holds is not charged to
        // them.
        const int64_t before = inserted.MemoryUse();
        const auto t0 = Clock::now();
        for (int64_t i = 0; i < kEdits; ++i) {
            const auto byte = static_cast<uint8_t>(i);
            // An empty range makes this a pure insert. The size is read again each time because
            // the table grows by one byte per edit.
            inserted.Replace({Scattered(i, inserted.Size()), 0}, {&byte, 1});
        }
        inserts += Since(t0);
        // Assigned rather than summed: the counter reports the last pass. It is worked out after
        // the clock was read, so it costs the timing nothing.
        bytesPerEdit = static_cast<double>(inserted.MemoryUse() - before) / kEdits;
        PieceTable overwritten(source);
        const auto t1 = Clock::now();
        for (int64_t i = 0; i < kEdits; ++i) {
            const auto byte = static_cast<uint8_t>(i);
            // One byte replaces one, so the size stays at 64 MiB and each edit hits a byte of its
            // own.
            overwritten.Replace({Scattered(i, overwritten.Size()), 1}, {&byte, 1});
        }
        overwrites += Since(t1);
    }
    state.counters["insert_ns"] = 1e9 * inserts / kEdits / static_cast<double>(state.iterations());
    state.counters["insert_to_overwrite"] = inserts / overwrites;
    state.counters["bytes_per_insert"] = bytesPerEdit;
    state.SetLabel("goal: insert < 1000 ns, < 64 bytes each");
}
BENCHMARK(BM_MillionScatteredInserts)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SaveAfterAThousandInserts(benchmark::State& state) {
    const auto source = std::make_shared<MemorySource>(PatternBytes(kHugeSize));
    // Built and edited once, outside the timing; each pass saves this same document.
    PieceTable document(source);
    for (int64_t i = 0; i < 1000; ++i) {
        const auto byte = static_cast<uint8_t>(i);
        document.Replace({Scattered(i, document.Size()), 0}, {&byte, 1});
    }
    // Both outputs sit beside the huge file, so the save and the plain write go to the same
    // directory.
    const std::string saved = HugeFile() + ".inserted";
    const std::string plain = HugeFile() + ".plain";
    double save = 0, write = 0;
    for (auto _ : state) {
        // Removed before either clock starts: each pass writes new files, and deleting the old
        // ones is not timed.
        std::remove(saved.c_str());
        std::remove(plain.c_str());
        const auto t0 = Clock::now();
        (void)SaveDocument(document, TFilePath::FromNative(saved));
        save += Since(t0);
        const auto t1 = Clock::now();
        // Writes the unedited source, 1,000 bytes shorter than the document, which makes no
        // difference that counts at this size.
        PlainWrite(plain, source->Memory(), source->Size());
        write += Since(t1);
    }
    std::remove(saved.c_str());
    std::remove(plain.c_str());
    state.counters["save_ms"] = 1000 * save / static_cast<double>(state.iterations());
    state.counters["save_to_write"] = save / write;
    state.SetLabel("goal: save <= 1.2x write+fsync");
}
BENCHMARK(BM_SaveAfterAThousandInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace {
// A page drawn right after a one-byte insert in the middle of the image, against a page of other
// bytes drawn alone, both through the real grid.
void BM_RenderAfterAnInsert(benchmark::State& state) {
    TForm1 form(nullptr);
    ShowImage(form, std::make_shared<MemorySource>(PatternBytes(int64_t{256} << 20)));
    // Edits go straight to the document, not through the form's commands, so the draw is timed
    // without them.
    Document& document = form.State().FileImage().Doc();
    const int64_t middle = document.Size() / 2;
    double afterInsert = 0, alone = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto byte = static_cast<uint8_t>(n);
        // The insert point moves through the 285 bytes from the fixed middle, then starts over, so
        // successive inserts do not all land on one offset.
        const int64_t at = middle + (n % 285);
        document.Replace({at, 0}, {&byte, 1});
        // Started after Replace: the insert itself is left out, but anything it leaves for the
        // next read or draw is counted.
        const auto t0 = Clock::now();
        // Rounds down to a multiple of 19, so the page begins at or just before the new byte. For
        // n = 0, at is 134,217,728 and the page starts at 134,217,710.
        form.State().FileImage().SetPosition(at - at % 19);
        form.CitescDinStream();
        afterInsert += Since(t0);
        state.PauseTiming();
        // Delivers the events the draw queued, outside both timed spans; otherwise they would pile
        // up or run during a later measurement.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // The page alone: one that shows other bytes, so that its cells change as much.
        const auto t1 = Clock::now();
        // One byte further on than the page just drawn.
        form.State().FileImage().SetPosition(at - at % 19 + 1);
        form.CitescDinStream();
        alone += Since(t1);
        // Counts the passes, and also picks the next byte's value and place.
        ++n;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["render_after_insert_us"] = 1e6 * afterInsert / static_cast<double>(n);
    state.counters["after_insert_to_alone"] = afterInsert / alone;
    state.SetLabel("goal: ratio <= 1.2");
}
// The image is not rebuilt between passes, so by the end it has grown by 20,000 bytes, each a
// separate insert.
BENCHMARK(BM_RenderAfterAnInsert)->Iterations(20000);
} // namespace
