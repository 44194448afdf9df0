/*
 * Counts the byte values of a range in short slices of idle work, so that the window keeps
 * responding meanwhile. Attach must come first; the editor then calls ShowStatistics, which takes
 * hold of the document, makes a fresh counter and starts the slices. CountSlice returns true while
 * bytes remain, and after the last one ShowCounts fills the table and the histogram in one go. A
 * choice in either of them ends in StepTo.
 */
#include "overview/StatisticsForm.h"

#include "document/Document.h"
#include "editor/FindCommands.h"
#include "editor/Form1.h"
#include "editor/OverviewCommands.h"
#include "find/BytePattern.h"
#include "overview/core/ByteCounts.h"
#include "overview/core/FileType.h"
#include "overview/core/OverviewMap.h"
#include "platform/Button.h"
#include "platform/Histogram.h"
#include "platform/IdleWork.h"
#include "platform/Label.h"
#include "platform/ValueTable.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {
// Bounds the time one slice may take before control goes back to the event loop.
constexpr auto kSlice = std::chrono::milliseconds(12);

std::string HexByte(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// The byte as the code page shows it; a control character by its name in hex only.
std::string CharacterOf(int value) {
    return value < 0x20 || value == 0x7F ? std::string() : std::string(1, static_cast<char>(value));
}

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", share);
    return text;
}
} // namespace

// The idle work is made here but not started: CountSlice needs the counter and the document, which
// ShowStatistics sets. As the last member declared, it is also the first destroyed, before the
// counter and document it uses.
TStatisticsForm::TStatisticsForm(TComponent* owner)
    : TForm(owner), counting_(std::make_unique<TIdleWork>([this] { return CountSlice(); })) {
    LoadDescription(":/forms/StatisticsForm.json", Handlers());
    SetCloseKeys(true, false);
    Counts1->SetColumns({"Value", "Character", "Count", "Share (%)"});
    Counts1->OnChoose = [this](int64_t value) { StepTo(static_cast<int>(value)); };
    Histogram1->OnChoose = [this](int value) { StepTo(value); };
}

TStatisticsForm::~TStatisticsForm() {
    // The editor's callback captures this window and must not outlive it.
    if (editor_)
        editor_->Overview().SetStatisticsShow(nullptr);
}

THandlerTable TStatisticsForm::Handlers() {
    return {
        {"WhatIsThis1Click", TNotifyEvent([this](TObject* sender) { WhatIsThis1Click(sender); })}};
}

void TStatisticsForm::BindComponents() {
    BindField(Type1, "Type1");
    BindField(Range1, "Range1");
    BindField(WhatIsThis1, "WhatIsThis1");
    BindField(Histogram1, "Histogram1");
    BindField(Counts1, "Counts1");
}

void TStatisticsForm::Attach(TForm1& editor) {
    editor_ = &editor;
    editor.Overview().SetStatisticsShow([this](ByteRange range) { ShowStatistics(range); });
}

void TStatisticsForm::ShowStatistics(ByteRange range) {
    editor_->Overview().Refresh();
    // Shared ownership keeps the document alive for as long as slices may read it, whatever the
    // editor does with its own reference.
    document_ = editor_->State().File->SharedDocument();
    // A new counter for every request: a range asked for in the middle of a count starts from
    // zero, with nothing left over from the former one.
    counter_ = std::make_unique<ByteCounter>(range);
    Type1->SetCaption("Type: " + editor_->Overview().FileType());
    Range1->SetCaption("Counting...");
    Counts1->SetRows({});
    Histogram1->SetCounts({});
    Histogram1->SetMarked(-1);
    Show();
    counting_->Start();
}

// False until a first range is given. A closed window or a failed read ends the counting just as a
// finished count does, so true does not promise full totals.
bool TStatisticsForm::Counted() const {
    return counter_ && !counting_->Running();
}

// A window closed gives its counting up; shown again, it counts afresh.
bool TStatisticsForm::CountSlice() {
    if (!Showing())
        return false;
    const auto until = std::chrono::steady_clock::now() + kSlice;
    bool done = true;
    try {
        done = counter_->Step(*document_,
                              [until] { return std::chrono::steady_clock::now() < until; });
    } catch (const std::exception& error) {
        // The table and histogram stay empty after a failed read, as partial counts are never
        // shown.
        Range1->SetCaption(std::string("The bytes could not be read: ") + error.what());
        return false;
    }
    if (!done) {
        const ByteRange range = counter_->Range();
        // Multiplying before dividing keeps the whole-number percentage from falling to 0: 300 of
        // 1000 bytes gives 30000 / 1000 = 30. An empty range must not be divided by.
        Range1->SetCaption(
            "Counting... " +
            std::to_string(range.size > 0 ? counter_->Counted() * 100 / range.size : 0) + "%");
        return true;
    }
    ShowCounts();
    return false;
}

void TStatisticsForm::ShowCounts() {
    const ByteCounts& counts = counter_->Counts();
    const ByteRange range = counter_->Range();
    char entropy[64];
    std::snprintf(entropy, sizeof entropy, "%.4f", counts.Entropy());
    Range1->SetCaption(range.Empty()
                           ? std::string("No bytes")
                           : "Bytes " + HexOffset(range.start) + " to " +
                                 HexOffset(range.End() - 1) + ": " + std::to_string(counts.length) +
                                 " bytes, entropy " + entropy + " bits per byte");
    std::vector<TTableRow> rows;
    for (int value = 0; value < 256; ++value) {
        const uint64_t count = counts.counts[static_cast<size_t>(value)];
        // With no bytes counted every share is 0 rather than 0 / 0. A value met 64 times in 256
        // bytes has a share of 25.
        const double share =
            counts.length ? 100.0 * static_cast<double>(count) / static_cast<double>(counts.length)
                          : 0.0;
        // The byte value leads the row and comes back in OnChoose, so a choice does not depend on
        // where the row stands. Counts carry their number beside the text because as text "10"
        // would come before "9".
        rows.push_back({value,
                        {{HexByte(value), static_cast<double>(value)},
                         {CharacterOf(value), std::nullopt},
                         {std::to_string(count), static_cast<double>(count)},
                         {Percent(share), share}}});
    }
    Counts1->SetRows(std::move(rows));
    Histogram1->SetCounts(counts.counts);
}

// The range's own first bytes, whatever the file around them is.
void TStatisticsForm::WhatIsThis1Click(TObject*) {
    // The button can be pressed before any range has been given.
    if (!counter_)
        return;
    const ByteRange range = counter_->Range();
    std::vector<uint8_t> head(static_cast<size_t>(std::min(range.size, kFileTypeHead)));
    // Read may deliver fewer bytes than asked for. Cutting the buffer to that number keeps its
    // zero filling from being judged as part of the file.
    head.resize(document_->Read(range.start, head));
    Type1->SetCaption("This is: " + FileTypeOf(head));
}

// Marks the bar here as well, so that a value chosen in the table also shows in the histogram.
void TStatisticsForm::StepTo(int value) {
    Histogram1->SetMarked(value);
    editor_->Finding().FindPatternFromCursor(BytePattern{{static_cast<uint8_t>(value)}, {0xFF}},
                                             true, [] {});
}
