/*
 * Runs the find and replace window: its boxes become a FindQuery, which ReadBoxes turns into a
 * finder and a replacement that are kept until the query changes. Each command passes MayRun, then
 * Scope, and only then starts a search through the editor's Finding(), whose callbacks bring the
 * result back here. searching_ holds off further commands and closing until one of those
 * callbacks, or the end of a sliced replace, clears it. scope_ and shown_ carry the range searched
 * and the hit selected from one press to the next, so that a search can go on where it stopped.
 */
#include "search/FindReplaceForm.h"

#include "document/Document.h"
#include "editor/FindCommands.h"
#include "editor/Form1.h"
#include "editor/InsertDeleteCommands.h"
#include "editor/SelectionCommands.h"
#include "editor/TextForms.h"
#include "find/HitList.h"
#include "find/NeedleSearch.h"
#include "find/ReplaceAll.h"
#include "platform/Announce.h"
#include "platform/Button.h"
#include "platform/CheckBox.h"
#include "platform/ComboBox.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "platform/ListView.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/UiThread.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// The most bytes of a hit that HitText reads for a row; a longer hit ends in "...".
constexpr int kShownBytes = 16;

// Cast straight from Where1's item index, so the order here must be that of the box's items.
enum class Where { WholeFile, Selection, FromCursor };

// 1234567 as "1,234,567".
std::string Grouped(int64_t count) {
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567, before i = 1
        // (six left) and i = 4 (three left). The test on i keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string Hits(int64_t count) {
    return Grouped(count) + (count == 1 ? " hit" : " hits");
}

} // namespace

TFindReplaceForm::TFindReplaceForm(TComponent* owner) : TForm(owner) {
    LoadDescription(":/forms/FindReplaceForm.json", Handlers());
    Hits1->SetItemText([this](int row, int column) { return HitText(row, column); });
    // Sets which options and buttons are enabled at the start. It reads the bound components, so
    // it has to follow LoadDescription.
    OptionsChange(nullptr);
}

TFindReplaceForm::~TFindReplaceForm() = default;

THandlerTable TFindReplaceForm::Handlers() {
    using namespace std::placeholders;
    auto notify = [this](void (TFindReplaceForm::*handler)(TObject*)) {
        return THandler(TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }));
    };
    return {
        {"Find1Change", notify(&TFindReplaceForm::Find1Change)},
        {"OptionsChange", notify(&TFindReplaceForm::OptionsChange)},
        {"BoxKeyPress", TKeyPressEvent(std::bind(&TFindReplaceForm::BoxKeyPress, this, _1, _2))},
        {"FindNext1Click", notify(&TFindReplaceForm::FindNext1Click)},
        {"FindAll1Click", notify(&TFindReplaceForm::FindAll1Click)},
        {"Replace1Click", notify(&TFindReplaceForm::Replace1Click)},
        {"ReplaceAll1Click", notify(&TFindReplaceForm::ReplaceAll1Click)},
        {"Close1Click", notify(&TFindReplaceForm::Close1Click)},
        {"Hits1SelectItem", notify(&TFindReplaceForm::Hits1SelectItem)},
        {"FormCloseQuery",
         TCloseQueryEvent(std::bind(&TFindReplaceForm::FormCloseQuery, this, _1, _2))},
    };
}

void TFindReplaceForm::BindComponents() {
    BindField(FindLabel1, "FindLabel1");
    BindField(Find1, "Find1");
    BindField(FindProblem1, "FindProblem1");
    BindField(ReplaceLabel1, "ReplaceLabel1");
    BindField(ReplaceWith1, "ReplaceWith1");
    BindField(ReplaceProblem1, "ReplaceProblem1");
    BindField(KindLabel1, "KindLabel1");
    BindField(Kind1, "Kind1");
    BindField(Coding1, "Coding1");
    BindField(MatchCase1, "MatchCase1");
    BindField(NumberLabel1, "NumberLabel1");
    BindField(Number1, "Number1");
    BindField(Order1, "Order1");
    BindField(ToleranceLabel1, "ToleranceLabel1");
    BindField(Tolerance1, "Tolerance1");
    BindField(WhereLabel1, "WhereLabel1");
    BindField(Where1, "Where1");
    BindField(FindNext1, "FindNext1");
    BindField(FindAll1, "FindAll1");
    BindField(Replace1, "Replace1");
    BindField(ReplaceAll1, "ReplaceAll1");
    BindField(Close1, "Close1");
    BindField(Count1, "Count1");
    BindField(Hits1, "Hits1");
}

void TFindReplaceForm::Attach(TForm1& editor) {
    // Until an editor is attached, MayRun refuses every command and HitText gives empty text.
    editor_ = &editor;
}

FindQuery TFindReplaceForm::Query() const {
    FindQuery query;
    // An index below zero, a box with nothing chosen, counts as the first item. The enums must
    // keep the order of their boxes' items, here and for coding and number below.
    query.kind = static_cast<FindKind>(std::max(Kind1->ItemIndex(), 0));
    query.find = {Find1->Text(), Find1->Utf8Text()};
    query.replacement = {ReplaceWith1->Text(), ReplaceWith1->Utf8Text()};
    query.coding = static_cast<TextCoding>(std::max(Coding1->ItemIndex(), 0));
    query.matchCase = MatchCase1->Checked();
    query.number = static_cast<NumberType>(std::max(Number1->ItemIndex(), 0));
    query.bigEndian = Order1->ItemIndex() == 1;
    query.tolerance = Tolerance1->Text();
    return query;
}

// A box's text or an option changed: what was found before is no search of this one.
void TFindReplaceForm::Find1Change(TObject*) {
    // Makes ReadBoxes read the query again, and keeps a row chosen in the old hit list from being
    // recorded as a hit of the new query. Without scope_, the next Scope takes its range from the
    // selection or cursor of that moment.
    readValid_ = false;
    scope_.reset();
    FindProblem1->SetCaption("");
    ReplaceProblem1->SetCaption("");
    ShowButtons();
}

// Each kind's own options are the ones that can be changed.
void TFindReplaceForm::OptionsChange(TObject* Sender) {
    const auto kind = static_cast<FindKind>(std::max(Kind1->ItemIndex(), 0));
    const auto number = static_cast<NumberType>(std::max(Number1->ItemIndex(), 0));
    Coding1->SetEnabled(kind == FindKind::Text);
    MatchCase1->SetEnabled(kind == FindKind::Text);
    Number1->SetEnabled(kind == FindKind::Number);
    Order1->SetEnabled(kind == FindKind::Number);
    Tolerance1->SetEnabled(kind == FindKind::Number &&
                           (number == NumberType::Float32 || number == NumberType::Float64));
    // An option changes the query as much as typing does, so the kept reading and scope are
    // dropped here too.
    Find1Change(Sender);
}

// Enter is Find Next; Escape closes the window, as it does a dialog of the desktop.
void TFindReplaceForm::BoxKeyPress(TObject*, char& Key) {
    if (Key == '\r') {
        Key = 0;
        FindNext1Click(nullptr);
    } else if (Key == '\x1b') {
        Close();
    }
}

// An empty Find box has nothing to search for.
void TFindReplaceForm::ShowButtons() {
    const bool any = !Find1->Text().empty() && !searching_;
    FindNext1->SetEnabled(any);
    FindAll1->SetEnabled(any);
    Replace1->SetEnabled(any);
    ReplaceAll1->SetEnabled(any);
}

void TFindReplaceForm::SetSearching(bool searching) {
    // Each way a search can end must come back here with false; otherwise the buttons stay
    // disabled and FormCloseQuery keeps the window open.
    searching_ = searching;
    ShowButtons();
}

bool TFindReplaceForm::ReadBoxes() {
    const FindQuery query = Query();
    // An unchanged query keeps its finder object between presses, and FindNext1Click hands that
    // very pointer to GoesOnWith to learn whether the last search can be continued.
    if (!readValid_ || !(query == query_)) {
        query_ = query;
        read_ = ReadFindQuery(query);
        readValid_ = true;
    }
    FindProblem1->SetCaption(read_.findRefusal);
    // The replacement's problem is shown only once the Find box reads well. It does not make the
    // result false: finding works without a replacement, and the replace commands check
    // read_.replacement themselves.
    ReplaceProblem1->SetCaption(read_.finder ? read_.replacementRefusal : "");
    // The focus stays in the box, so a screen reader hears what is wrong with it.
    for (const TLabel* problem : {FindProblem1, ReplaceProblem1})
        if (!problem->Caption().empty())
            Announce(problem->Caption());
    return read_.finder != nullptr;
}

bool TFindReplaceForm::MayRun() {
    if (!editor_ || searching_)
        return false;
    if (editor_->Busy()) {
        ShowMessage("Wait until the work behind the window is done.");
        return false;
    }
    // Comes last because it fills read_ and may announce a problem. After true, read_.finder is
    // set, which the callers rely on without testing it.
    return ReadBoxes();
}

std::optional<ByteRange> TFindReplaceForm::Scope() {
    const int64_t size = editor_->State().FileImage().Size();
    const auto where = static_cast<Where>(std::max(Where1->ItemIndex(), 0));
    if (where == Where::WholeFile)
        return scope_ = ByteRange{0, size};
    // Showing a hit changes the selection, so this must come before the selection is read.
    // Searching in {100, 50} and showing a hit {110, 4} leaves {110, 4} selected; as that equals
    // shown_, the range stays {100, 50} instead of shrinking to the hit.
    if (scope_ && editor_->Selections().Selected() == shown_)
        return scope_;
    if (where == Where::Selection) {
        if (editor_->Selections().Selected().Empty()) {
            ShowMessage("Select the bytes to look in first.");
            return std::nullopt;
        }
        return scope_ = editor_->Selections().Selected();
    }
    // A cursor past the end gives an empty range at size. With 1,000 bytes and the cursor at 900
    // the range is {900, 100}.
    const int64_t cursor = std::clamp<int64_t>(editor_->CursorOffset(), 0, size);
    return scope_ = ByteRange{cursor, size - cursor};
}

void TFindReplaceForm::FindNext1Click(TObject*) {
    if (!MayRun())
        return;
    // The search goes on only if the last one used this finder, had a hit, and that hit is still
    // what is selected; otherwise it starts at the front of the range.
    const bool goesOn = editor_->LastFind().GoesOnWith(read_.finder.get()) &&
                        editor_->LastFind().Hit() && editor_->Selections().Selected() == shown_;
    const std::optional<ByteRange> scope = Scope();
    if (!scope)
        return;
    // Going on starts one byte after the hit's start, not after its end: from a hit at 10 of
    // length 4 the search resumes at 11, so a match overlapping it can still be found.
    FindFrom(goesOn ? *editor_->LastFind().Hit() + 1 : scope->start);
}

void TFindReplaceForm::FindFrom(int64_t from) {
    // Needs scope_ and read_.finder set. Both are copied because the boxes can change while the
    // search runs, and Find1Change then drops scope_; the callbacks must speak of the search that
    // was started.
    const ByteRange within = *scope_;
    const std::shared_ptr<const Finder> finder = read_.finder;
    SetSearching(true);
    editor_->Finding().Find(
        {NeedleKind::Finder, {}, true, from, finder, within},
        [this, finder, within](std::optional<int64_t> hit) {
            SetSearching(false);
            // A miss is recorded as well: with no hit to go on from, the next Find Next starts
            // again at the front of the range.
            editor_->LastFind().SearchedWith(finder, within, hit);
            if (!hit) {
                ShowMessage("Not found.");
                return;
            }
            ShowHit(*finder, within, *hit);
        },
        [this] { SetSearching(false); });
}

// The hit's page comes through the slider, as every move does, and the whole hit is selected.
void TFindReplaceForm::ShowHit(const Finder& finder, ByteRange within, int64_t hit) {
    const Document& document = editor_->State().FileImage().Doc();
    // The search reports only an offset, so the finder is asked again at that place for the
    // match's length.
    const std::optional<Match> match = finder.At(document, within, hit);
    editor_->tr1->SetPosition(hit);
    editor_->Grid->SelectCell(1, 1);
    // Must be exactly what is selected next, since Scope and FindNext1Click compare the selection
    // with it to tell whether the user has moved away.
    shown_ = {hit, match ? match->length : 0};
    editor_->Selections().ShowSelected(shown_);
    editor_->Finding().AnnounceHit(hit);
}

void TFindReplaceForm::FindAll1Click(TObject*) {
    if (!MayRun())
        return;
    const std::optional<ByteRange> scope = Scope();
    if (!scope)
        return;
    // A new list for each search. It replaces hits_ before the rows are cleared, so HitText no
    // longer answers from the old one.
    hits_ = std::make_shared<HitList>();
    Hits1->SetItemCount(0);
    ShowCount(true);
    SetSearching(true);
    const auto hits = hits_;
    editor_->Finding().Find(
        {NeedleKind::Finder, {}, true, scope->start, read_.finder, *scope, hits},
        [this](std::optional<int64_t>) {
            SetSearching(false);
            ShowCount(false);
            Announce(Count1->Caption());
        },
        [this] {
            SetSearching(false);
            ShowCount(false);
            // Added after ShowCount, which writes the whole caption anew: "12 hits" becomes "12
            // hits (stopped)".
            Count1->SetCaption(Count1->Caption() + " (stopped)");
        },
        [this] { ShowCount(true); });
}

void TFindReplaceForm::ShowCount(bool searching) {
    const int64_t total = hits_ ? hits_->Total() : 0;
    // The rows follow the hits kept, while the caption gives the total found, which can be larger.
    Hits1->SetItemCount(static_cast<int>(hits_ ? hits_->Kept() : 0));
    if (searching)
        Count1->SetCaption("Searching... " + Hits(total) + " so far");
    else if (total > kKeptHits)
        Count1->SetCaption(Hits(total) + " (the first " + Grouped(kKeptHits) + " listed)");
    else
        Count1->SetCaption(Hits(total));
}

std::string TFindReplaceForm::HitText(int row, int column) const {
    const std::optional<Match> hit = hits_ ? hits_->At(row) : std::nullopt;
    if (!hit || !editor_)
        return {};
    if (column == 0)
        return OffsetText(hit->at, editor_->DisplayMode());
    if (column == 1)
        return std::to_string(hit->length);
    uint8_t bytes[kShownBytes];
    // Reads the document as it is now, so after an edit a row shows what lies at the hit's old
    // offset. Fewer bytes than asked for may come back, hence the loop up to count.
    const size_t count = editor_->State().FileImage().Doc().Read(
        hit->at,
        std::span(bytes, static_cast<size_t>(std::min<int64_t>(hit->length, kShownBytes))));
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (column == 2) {
            // Room for a space, two hex digits and the closing zero.
            char pair[4];
            std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", bytes[i]);
            text += pair;
        } else {
            text += bytes[i] < 32 ? '.' : static_cast<char>(bytes[i]);
        }
    }
    return hit->length > kShownBytes ? text + "..." : text;
}

void TFindReplaceForm::Hits1SelectItem(TObject*) {
    const std::optional<Match> hit = hits_ ? hits_->At(Hits1->ItemIndex()) : std::nullopt;
    // The list can be older than the last edit; a hit that now runs past the end of the image is
    // not shown.
    if (!hit || !editor_ || hit->End() > editor_->State().FileImage().Size())
        return;
    editor_->tr1->SetPosition(hit->at);
    editor_->Grid->SelectCell(1, 1);
    shown_ = {hit->at, hit->length};
    editor_->Selections().ShowSelected(shown_);
    editor_->Finding().AnnounceHit(hit->at);
    // Find Next and F3 go on from the row's hit.
    if (readValid_ && read_.finder && scope_)
        editor_->LastFind().SearchedWith(read_.finder, *scope_, hit->at);
}

// The hit shown is replaced, and the next one found; with none shown, the next one is found.
void TFindReplaceForm::Replace1Click(TObject*) {
    if (!MayRun())
        return;
    const std::optional<ByteRange> scope = Scope();
    if (!scope)
        return;
    const ByteRange selected = editor_->Selections().Selected();
    const Document& document = editor_->State().FileImage().Doc();
    const std::optional<Match> match = read_.finder->At(document, *scope, selected.start);
    // Only a selection that is exactly a match in the range is replaced. With three bytes of a
    // four-byte match selected, the press finds the next hit instead.
    if (selected.Empty() || !match || match->length != selected.size) {
        FindNext1Click(nullptr);
        return;
    }
    if (!read_.replacement)
        return;
    const ReplacedAll replaced = [&] {
        ReplacedAll made;
        editor_->InsertDelete().ReplaceFollowing(
            [&](Document& changed) {
                // The change is made inside ReplaceFollowing's callback, and made carries the
                // result out of it for the scope and the next search.
                made = ReplaceMatches(changed, std::vector<Match>{*match}, *read_.replacement);
                return made.change;
            },
            false);
        return made;
    }();
    // The range keeps covering the same stretch: {100, 50} becomes {100, 52} when four bytes give
    // way to six.
    scope_->size += replaced.change.SizeDelta();
    shown_ = {};
    // Resumes behind the inserted bytes, so a replacement that itself contains the pattern is not
    // found again: six bytes put in at 110 send the search to 116.
    FindFrom(selected.start + replaced.change.inserted);
}

// The matches are found behind the window, then replaced a slice at a time between its events,
// the main window closed to input meanwhile, so that nothing else joins the one step.
void TFindReplaceForm::ReplaceAll1Click(TObject*) {
    if (!MayRun() || !read_.replacement)
        return;
    const std::optional<ByteRange> scope = Scope();
    if (!scope)
        return;
    // The limit is lifted because every match must be kept to be replaced, where the list of Find
    // All may keep fewer than it counts.
    auto all = std::make_shared<HitList>(std::numeric_limits<int64_t>::max());
    SetSearching(true);
    editor_->Finding().Find(
        {NeedleKind::Finder, {}, true, scope->start, read_.finder, *scope, all},
        [this, all](std::optional<int64_t>) {
            auto job = std::make_shared<SlicedReplace>(all->TakeKept(), *read_.replacement);
            // With no match nothing is begun in the document, and the caption reads "Replaced 0
            // hits."
            if (job->Count() == 0) {
                ReplacedAllOf(*job);
                return;
            }
            editor_->SetEnabled(false);
            job->Begin(editor_->State().FileImage().Doc());
            ReplaceSlice(job);
        },
        [this] { SetSearching(false); });
}

void TFindReplaceForm::ReplaceSlice(const std::shared_ptr<SlicedReplace>& job) {
    constexpr int64_t kSlice = 16384;
    Document& document = editor_->State().FileImage().Doc();
    bool finished = false;
    try {
        finished = job->Step(document, kSlice);
    } catch (...) {
        // The unfinished replacement is given up and both windows are opened again before the
        // error goes on; otherwise the main window would stay disabled and this one could not be
        // closed.
        job->Abandon(document);
        editor_->Work().HideProgress();
        editor_->SetEnabled(true);
        SetSearching(false);
        throw;
    }
    if (!finished) {
        editor_->Work().ShowProgress("Replacing %p%", job->Done(), job->Count());
        // The next slice is queued rather than called, which lets waiting events run in between.
        // The window may be gone by then, so alive is tested before this is used; job is kept by
        // the capture.
        RunOnUiThread([alive = std::weak_ptr<bool>(alive_), this, job] {
            if (alive.lock())
                ReplaceSlice(job);
        });
        return;
    }
    editor_->Work().HideProgress();
    editor_->SetEnabled(true);
    const ReplacedAll replaced = job->Result();
    // The slices have already changed the document. The callback only hands over their combined
    // change and must not replace anything again.
    editor_->InsertDelete().ReplaceFollowing([&](Document&) { return replaced.change; }, false);
    ReplacedAllOf(*job);
}

void TFindReplaceForm::ReplacedAllOf(const SlicedReplace& job) {
    // Also reached with no matches. scope_ may be empty here, since an edit in the boxes during
    // the search drops it.
    const ReplacedAll replaced = job.Result();
    if (scope_)
        scope_->size += replaced.change.SizeDelta();
    SetSearching(false);
    Count1->SetCaption("Replaced " + Hits(replaced.count) + ".");
    Announce(Count1->Caption());
}

void TFindReplaceForm::Close1Click(TObject*) {
    Close();
}

// The window stays up until a search of its own is over.
void TFindReplaceForm::FormCloseQuery(TObject*, bool& CanClose) {
    // searching_ stays true through the slices of Replace All as well, so closing is refused until
    // ReplacedAllOf or a failure clears it.
    CanClose = !searching_;
}
