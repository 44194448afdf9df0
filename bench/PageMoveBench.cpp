// A page move by a key or the wheel over the grid, through the slider and with its redraw,
// against the redraw alone of the same pages.
#include "BenchImage.h"
#include "platform/qt/Widgets.h"

#include "editor/Form1.h"

#include "platform/StringGrid.h"
#include "platform/TrackBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// sendEvent runs the grid's handler before it returns, so a clock read after the call covers the
// whole move. The event stays the caller's, so one on the stack will do.
void PressKey(TForm1& form, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(WidgetOf(form.Grid), &press);
}

void TurnWheel(TForm1& form, int delta) {
    QWidget* viewport = WidgetOf(form.Grid)->viewport();
    // Qt scroll areas take wheel input on the viewport, so the event goes there, at its centre.
    // The pixel delta stays empty and the angle delta carries the turn.
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

// forward(true) moves the page on, forward(false) back; the moves alternate, so every one of
// them moves the page.
void MeasurePageMoves(benchmark::State& state,
                      const std::function<void(TForm1&, bool forward)>& move) {
    TForm1 form(nullptr);
    ShowImage(form, PatternBytes(1 << 20));
    const PlacedDocument image = form.State().FileImage();
    // For 1 MiB the slider ends at 1048575, the last byte's offset, and starts at 524288, which
    // leaves room for a page either way.
    form.tr1->SetMax(image.Size() - 1);
    form.tr1->SetPosition(image.Size() / 2);
    double moveSeconds = 0;
    double redrawSeconds = 0;
    bool forward = true;
    for (auto _ : state) {
        const int64_t before = form.tr1->Position();
        const auto t0 = Clock::now();
        move(form, forward);
        const auto t1 = Clock::now();
        // The page the move ended on is drawn again from PageStart, so both timings cover the same
        // page.
        form.State().FileImage().SetPosition(form.State().PageStart);
        form.CitescDinStream();
        const auto t2 = Clock::now();
        // A move that did nothing would pass for a very quick one, so it ends the run with an
        // error. The check lies outside both timed stretches.
        if (form.tr1->Position() == before)
            state.SkipWithError("the page did not move");
        moveSeconds += std::chrono::duration<double>(t1 - t0).count();
        redrawSeconds += std::chrono::duration<double>(t2 - t1).count();
        forward = !forward;
        state.PauseTiming();
        QCoreApplication::processEvents(); // the grid tells its view once per page
        state.ResumeTiming();
    }
    const auto moves = static_cast<double>(state.iterations());
    state.counters["move_us"] = 1e6 * moveSeconds / moves;
    state.counters["redraw_only_us"] = 1e6 * redrawSeconds / moves;
    state.counters["move_to_redraw_ratio"] = moveSeconds / redrawSeconds;
    state.SetLabel("goal: move_us < 20");
}

void BM_PageMoveByKey(benchmark::State& state) {
    MeasurePageMoves(state, [](TForm1& form, bool forward) {
        PressKey(form, forward ? Qt::Key_PageDown : Qt::Key_PageUp);
    });
}
BENCHMARK(BM_PageMoveByKey)->Unit(benchmark::kMicrosecond);

void BM_PageMoveByWheel(benchmark::State& state) {
    // A wheel's usual notch is 120; the negative turn goes down the image, so it is the move on.
    MeasurePageMoves(state,
                     [](TForm1& form, bool forward) { TurnWheel(form, forward ? -120 : 120); });
}
BENCHMARK(BM_PageMoveByWheel)->Unit(benchmark::kMicrosecond);

} // namespace
