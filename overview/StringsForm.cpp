/*
 * Lists the strings found in a range, searching in short slices of idle work. Once attached, the
 * editor calls ShowStrings, which makes a new pass and starts it; FindSlice advances the pass and
 * reports progress until ShowFound fills the list. The pass is kept afterwards, because a chosen
 * row is looked up in its results. Changing the least length searches the same range again, while
 * changing the filter leaves the pass alone.
 */
#include "overview/StringsForm.h"

#include "document/Document.h"
#include "editor/Form1.h"
#include "editor/OverviewCommands.h"
#include "editor/SelectionCommands.h"
#include "overview/core/OverviewMap.h"
#include "overview/core/StringsPass.h"
#include "platform/Edit.h"
#include "platform/IdleWork.h"
#include "platform/Label.h"
#include "platform/TrackBar.h"
#include "platform/ValueTable.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
constexpr auto kSlice = std::chrono::milliseconds(12);
constexpr int kMostFewest = 1000;
} // namespace

TStringsForm::TStringsForm(TComponent* owner)
    : TForm(owner), finding_(std::make_unique<TIdleWork>([this] { return FindSlice(); })) {
    LoadDescription(":/forms/StringsForm.json", Handlers());
    SetCloseKeys(true, false);
    List1->SetColumns({"Offset", "Kind", "Length", "Text"});
}

TStringsForm::~TStringsForm() {
    // The callback given to the editor captures this window, so it has to go first.
    if (editor_)
        editor_->Overview().SetStringsShow(nullptr);
}

THandlerTable TStringsForm::Handlers() {
    return {{"Filter1Change", TNotifyEvent([this](TObject* sender) { Filter1Change(sender); })},
            {"Fewest1Change", TNotifyEvent([this](TObject* sender) { Fewest1Change(sender); })}};
}

void TStringsForm::BindComponents() {
    BindField(FilterLabel1, "FilterLabel1");
    BindField(Filter1, "Filter1");
    BindField(FewestLabel1, "FewestLabel1");
    BindField(Fewest1, "Fewest1");
    BindField(Count1, "Count1");
    BindField(List1, "List1");
}

void TStringsForm::Attach(TForm1& editor) {
    editor_ = &editor;
    editor.Overview().SetStringsShow([this](ByteRange range) { ShowStrings(range); });
}

void TStringsForm::ShowStrings(ByteRange range) {
    document_ = editor_->State().File->SharedDocument();
    pass_ = std::make_unique<StringsPass>(range, fewest_);
    Count1->SetCaption("Finding strings...");
    // Rows refer to strings by their index in the pass. Those of the former pass must go, or a
    // choice would look up an old index in the new results.
    List1->SetRows({});
    Show();
    finding_->Start();
}

// True once the work has stopped for whatever reason, including a closed window or a read error,
// so the list may still be empty.
bool TStringsForm::Found() const {
    return pass_ && !finding_->Running();
}

// A window closed gives its search up; shown again, it searches afresh.
bool TStringsForm::FindSlice() {
    if (!Showing())
        return false;
    // The time is checked inside Step, through the function passed to it. The steady clock keeps a
    // change of the system time from stretching or cutting the slice.
    const auto until = std::chrono::steady_clock::now() + kSlice;
    bool done = true;
    try {
        done =
            pass_->Step(*document_, [until] { return std::chrono::steady_clock::now() < until; });
    } catch (const std::exception& error) {
        Count1->SetCaption(std::string("The bytes could not be read: ") + error.what());
        return false;
    }
    if (!done) {
        const ByteRange range = pass_->Range();
        // The percentage is in whole numbers, multiplied first: 50 of 200 bytes scanned gives 5000
        // / 200 = 25. An empty range shows 0.
        Count1->SetCaption(
            "Finding strings... " +
            std::to_string(range.size > 0 ? pass_->Scanned() * 100 / range.size : 0) + "%");
        return true;
    }
    ShowFound();
    return false;
}

void TStringsForm::ShowFound() {
    const StringScanner& scanner = pass_->Scanner();
    const std::vector<FoundString>& found = scanner.Found();
    std::vector<TTableRow> rows;
    rows.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundString& string = found[i];
        // The index into Found() identifies the row, so a choice finds its string wherever the
        // list places the row. Offset and length also carry their numbers, since their texts do
        // not order by size.
        rows.push_back(
            {static_cast<int64_t>(i),
             {{HexOffset(string.at), static_cast<double>(string.at)},
              {string.kind == StringKind::Ansi ? "Windows-1252" : "UTF-16 LE", std::nullopt},
              {std::to_string(string.length), static_cast<double>(string.length)},
              {string.text, std::nullopt}}});
    }
    List1->SetRows(std::move(rows));
    List1->OnChoose = [this](int64_t index) {
        // Looked up through pass_ at the time of the choice, as a reference kept from this call
        // would dangle once a new pass replaces this one.
        const FoundString& string = pass_->Scanner().Found()[static_cast<size_t>(index)];
        GoTo(string.at, string.length);
    };
    const int64_t total = scanner.Total();
    // The scanner can count more strings than it keeps: with 1000 kept out of 1500 the caption
    // reads "The first 1000 of 1500 strings".
    Count1->SetCaption(static_cast<int64_t>(found.size()) == total
                           ? std::to_string(total) + " strings"
                           : "The first " + std::to_string(found.size()) + " of " +
                                 std::to_string(total) + " strings");
}

void TStringsForm::Filter1Change(TObject*) {
    List1->SetFilter(Filter1->Text());
}

void TStringsForm::Fewest1Change(TObject*) {
    const std::string text = Fewest1->Text();
    // Checked before std::stoi, which throws on text without digits or on a number too large for
    // int. Four digits are enough for the upper bound.
    const bool digits =
        !text.empty() && text.size() <= 4 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Text that is not a number becomes 0 and is refused with the numbers out of range: "", "0"
    // and "1001" all leave fewest_ as it was, while "0012" is taken as 12.
    const int fewest = digits ? std::stoi(text) : 0;
    if (fewest < 1 || fewest > kMostFewest) {
        Count1->SetCaption("The least length is a number from 1 to " + std::to_string(kMostFewest));
        return;
    }
    fewest_ = fewest;
    // Before the first search there is no range to search, and the new length simply waits for
    // ShowStrings.
    if (pass_)
        ShowStrings(pass_->Range());
}

// The page moves through the slider, the string's row laid out as the page's rows are.
void TStringsForm::GoTo(int64_t at, int64_t length) {
    const WindowState& state = editor_->State();
    // The clamp keeps the page from starting before the document when the string's row would begin
    // at a negative offset.
    editor_->tr1->SetPosition(std::max<int64_t>(0, state.Layout.RowStart(state.PageStart, at)));
    editor_->Selections().ShowSelected({at, length});
}
