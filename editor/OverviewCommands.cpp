/*
 * Keeps a strip of coloured bands in step with the window's document. The poll timer calls
 * Refresh, which notices a new or resized document, changed bytes, a moved page or a new hit.
 * Watch then resets the map, and StartFill lets FillSlice classify bytes in short idle slices
 * until the map is done. These paths share the map, a weak pointer to the watched document and a
 * few flags, and both Refresh and FillSlice give way while the form is busy.
 */
#include "editor/OverviewCommands.h"

#include "document/Document.h"
#include "editor/Form1.h"
#include "editor/SelectionCommands.h"
#include "overview/core/FileType.h"
#include "platform/IdleWork.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/OverviewStrip.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"

#include <algorithm>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
// A slice of the pass keeps the window's events waiting no longer than this.
constexpr auto kSlice = std::chrono::milliseconds(12);
// An edit or a moved page shows on the strip about this late at worst, unless work behind the
// window holds Refresh back.
constexpr int kPollMs = 150;
// More change marks than this are drawn merged, as the strip has no more pixels for them.
constexpr size_t kMostMarks = 512;

// Pending leaves the switch for the fallback colour. There is no default label, so a compiler that
// checks enumerators can point out a new class without a colour.
TColor ColourOf(BandClass kind) {
    switch (kind) {
    case BandClass::Zeros:
        return static_cast<TColor>(0x404040);
    case BandClass::Text:
        return static_cast<TColor>(0xE0A040);
    case BandClass::LowEntropy:
        return static_cast<TColor>(0x60B060);
    case BandClass::HighEntropy:
        return static_cast<TColor>(0x3050E0);
    case BandClass::Unreadable:
        return static_cast<TColor>(0xC040C0);
    case BandClass::Pending:
        break;
    }
    return clSystemColor;
}

// Takes its colours from ColourOf, so the legend and the bands cannot disagree. Pending gets no
// entry.
std::vector<std::pair<TColor, std::string>> Legend() {
    std::vector<std::pair<TColor, std::string>> legend;
    for (const BandClass kind : {BandClass::Zeros, BandClass::Text, BandClass::LowEntropy,
                                 BandClass::HighEntropy, BandClass::Unreadable})
        legend.emplace_back(ColourOf(kind), BandClassName(kind));
    return legend;
}

TStripMarkSpan Span(ByteRange range, int64_t size, TStripMark kind) {
    const double whole = static_cast<double>(std::max<int64_t>(size, 1));
    return {static_cast<double>(range.start) / whole, static_cast<double>(range.End()) / whole,
            kind};
}
} // namespace

// Both timers get their callbacks here, but only the poll is started, and last, so that Refresh
// finds the strip set up. The comma in the poll's callback makes it return true each time, which
// keeps it running.
OverviewCommands::OverviewCommands(TForm1& form)
    : form_(form), strip_(dynamic_cast<TOverviewStrip*>(form.FindComponent("OverviewStrip1"))),
      item_(dynamic_cast<TMenuItem*>(form.FindComponent("Overview1"))),
      fill_(std::make_unique<TIdleWork>([this] { return FillSlice(); })),
      poll_(std::make_unique<TIdleWork>([this] { return Refresh(), true; }, kPollMs)) {
    // A dynamic_cast also gives nullptr for a component of another class, so a wrong description
    // stops here and not at the first use.
    if (!strip_ || !item_)
        throw Exception("The window's description lacks the overview");
    strip_->SetLegend(Legend());
    strip_->OnSeek = [this](double share) { Seek(share); };
    strip_->OnHint = [this](double share) { return HintAt(share); };
    strip_->SetOnCancel([this] {
        // Stopping the pass is not enough: without this flag the next poll would find the map
        // unfinished and start it again.
        cancelled_ = true;
        fill_->Stop();
        strip_->EnableCancel(false);
    });
    poll_->Start();
}

// The document is shared and may outlive this object, while its callback holds this object's
// pointer.
OverviewCommands::~OverviewCommands() {
    if (const std::shared_ptr<Document> watched = watched_.lock())
        watched->SetOnChangeSeen(nullptr);
}

// The handlers keep a reference to owner itself, so that unique_ptr must outlive them. Until it is
// filled, a click does nothing.
THandlerTable OverviewCommands::Handlers(const std::unique_ptr<OverviewCommands>& owner) {
    const auto notify = [&owner](void (OverviewCommands::*handler)()) {
        return THandler(TNotifyEvent([&owner, handler](TObject*) {
            if (owner)
                ((*owner).*handler)();
        }));
    };
    return {
        {"Overview1Click", notify(&OverviewCommands::Overview1Click)},
        {"Statistics1Click", notify(&OverviewCommands::Statistics1Click)},
        {"Strings1Click", notify(&OverviewCommands::Strings1Click)},
    };
}

// Showing lifts an earlier Escape and draws at once instead of waiting for the poll. Hiding stops
// the pass but keeps the map, so a later showing goes on from there.
void OverviewCommands::Overview1Click() {
    const bool show = !strip_->Shown();
    item_->SetChecked(show);
    strip_->SetShown(show);
    if (show) {
        cancelled_ = false;
        Refresh();
        ShowBands();
        ShowMarks();
        StartFill();
    } else {
        fill_->Stop();
        strip_->EnableCancel(false);
    }
}

// An empty selection stands for the whole file, so both commands work without one.
ByteRange OverviewCommands::ChosenRange() const {
    const ByteRange whole{0, form_.State().FileImage().Size()};
    const ByteRange selected = form_.Selections().Selected();
    return selected.Empty() ? whole : selected.Within(whole);
}

// Calling an empty std::function throws, so without a viewer the command does nothing.
void OverviewCommands::Statistics1Click() {
    if (statisticsShow_)
        statisticsShow_(ChosenRange());
}

void OverviewCommands::Strings1Click() {
    if (stringsShow_)
        stringsShow_(ChosenRange());
}

// Nothing is read while work runs behind the window: a file being loaded is still being filled.
void OverviewCommands::Refresh() {
    if (form_.Busy())
        return;
    const std::shared_ptr<Document>& document = form_.State().File->SharedDocument();
    // A file read into memory behind the window grows to its size without a change.
    if (document && (document != watched_.lock() || document->Size() != map_.Size()))
        Watch(document);
    // Watch has to come before this test: the file's type is shown in the status panel even while
    // the strip is hidden.
    if (!strip_->Shown())
        return;
    // ShowMarks stores the page and the hit it drew, which settles those two comparisons; changed_
    // has to be cleared here.
    if (changed_ || form_.State().PageStart != shownPage_ || form_.LastFind().Hit() != shownHit_) {
        changed_ = false;
        ShowMarks();
    }
    // Resumes a pass that FillSlice ended because the form was busy, or one that an edit made
    // necessary.
    if (!map_.Done() && !fill_->Running())
        StartFill();
}

// A new file: its map begins again, its type is read, and its changes are followed.
void OverviewCommands::Watch(const std::shared_ptr<Document>& document) {
    if (const std::shared_ptr<Document> watched = watched_.lock())
        watched->SetOnChangeSeen(nullptr);
    watched_ = document;
    // The callback lives in the document, so it captures a plain pointer; a shared_ptr would make
    // the document keep itself alive.
    document->SetOnChangeSeen([this, doc = document.get()](const DocumentChange& change) {
        map_.Changed(change, doc->Size());
        // Drawing is left to Refresh, so many edits between two polls cost one redraw.
        changed_ = true;
        cancelled_ = false;
    });
    // Refresh compares the map's size with the document's, so a stale size would bring it back
    // here at each poll.
    map_.Reset(document->Size());
    unreadableTold_ = false;
    cancelled_ = false;
    ShowFileType(*document);
    if (strip_->Shown()) {
        ShowBands();
        StartFill();
    }
}

void OverviewCommands::ShowFileType(const Document& document) {
    std::vector<uint8_t> head(static_cast<size_t>(std::min(document.Size(), kFileTypeHead)));
    try {
        // Cut to what was really read, so that the zeros of an unread tail do not sway the type.
        head.resize(document.Read(0, head));
        fileType_ = FileTypeOf(head);
    } catch (const std::exception&) {
        fileType_ = "unknown";
    }
    // The panel's own hint stays; the type is the line after it.
    std::string hint = form_.st1->PanelHint(0);
    // Takes off the line added last time, if the hint still ends with it; otherwise each new file
    // would add another type line.
    if (!typeHint_.empty() && hint.size() >= typeHint_.size() &&
        hint.compare(hint.size() - typeHint_.size(), typeHint_.size(), typeHint_) == 0)
        hint.resize(hint.size() - typeHint_.size());
    typeHint_ = hint.empty() ? std::string() : std::string("\n");
    typeHint_ += "Type: ";
    typeHint_ += fileType_;
    form_.st1->SetPanelHint(0, hint + typeHint_);
}

// Escape gives the pass up from the moment it starts.
void OverviewCommands::StartFill() {
    if (cancelled_ || map_.Done())
        return;
    fill_->Start();
    strip_->EnableCancel(true);
}

// Work behind the window waits its turn: the document may be changing under a load.
bool OverviewCommands::FillSlice() {
    // The lock keeps the document alive for the whole slice. Returning false ends the idle work,
    // and Refresh starts it again when it can.
    const std::shared_ptr<Document> document = watched_.lock();
    if (!document || form_.Busy() || !strip_->Shown()) {
        strip_->EnableCancel(false);
        return false;
    }
    strip_->EnableCancel(true);
    const auto until = Clock::now() + kSlice;
    const bool done = map_.Fill(*document, [until] { return Clock::now() < until; });
    ShowBands();
    if (done) {
        strip_->EnableCancel(false);
        // Told once for each Watch, so a pass repeated after an edit stays quiet. The flag is set
        // before the message, so a pass that ends while it is up does not show a second one.
        if (map_.UnreadableCount() > 0 && !unreadableTold_) {
            unreadableTold_ = true;
            ShowMessage("Some of the file could not be read; the overview marks those parts "
                        "unreadable.");
        }
    }
    return !done;
}

// Bands and regions both come from the map, so they agree even half way through a pass. End() is
// one past the last byte, hence the - 1: a region of 256 bytes from 0 reads as 0 to 255, in hex.
void OverviewCommands::ShowBands() {
    std::vector<TColor> colours(static_cast<size_t>(map_.BandCount()));
    for (int band = 0; band < map_.BandCount(); ++band)
        colours[static_cast<size_t>(band)] = ColourOf(map_.Class(band));
    strip_->SetBands(std::move(colours));
    strip_->SetDescription(map_.RegionsText());
    std::vector<TStripRegion> regions;
    const double size = static_cast<double>(std::max<int64_t>(map_.Size(), 1));
    for (const OverviewRegion& region : map_.Regions())
        regions.push_back({static_cast<double>(region.range.start) / size,
                           static_cast<double>(region.range.End()) / size,
                           HexOffset(region.range.start) + " to " +
                               HexOffset(region.range.End() - 1) + ": " +
                               BandClassName(region.kind)});
    strip_->SetRegions(std::move(regions));
}

// The page, the unsaved changes and the last hit, over the bands.
void OverviewCommands::ShowMarks() {
    const WindowState& state = form_.State();
    const Document& document = state.FileImage().Doc();
    const int64_t size = document.Size();
    shownPage_ = state.PageStart;
    shownHit_ = form_.LastFind().Hit();
    std::vector<TStripMarkSpan> marks;
    std::vector<ByteRange> changes = document.ChangedRanges({0, size});
    if (changes.size() > kMostMarks) {
        // Neighbours are merged into as many marks as the strip can show.
        const size_t per = (changes.size() + kMostMarks - 1) / kMostMarks;
        // Rounding per up keeps the marks within the limit: 1000 changes give per = 2 and 500
        // marks, 1025 give 3 and 342.
        std::vector<ByteRange> merged;
        for (size_t i = 0; i < changes.size(); i += per) {
            // The last group may be short, so its end is held to the list. A merged mark also
            // covers the unchanged bytes between its changes, and needs the ranges in ascending
            // order.
            const ByteRange& last = changes[std::min(changes.size(), i + per) - 1];
            merged.push_back({changes[i].start, last.End() - changes[i].start});
        }
        changes = std::move(merged);
    }
    marks.reserve(changes.size() + 2);
    for (const ByteRange& change : changes)
        marks.push_back(Span(change, size, TStripMark::Change));
    if (const std::optional<int64_t> hit = form_.LastFind().Hit())
        marks.push_back(Span({*hit, 1}, size, TStripMark::Hit));
    marks.push_back(Span({state.PageStart, state.Layout.BytesPerPage()}, size, TStripMark::Page));
    strip_->SetMarks(std::move(marks));
}

// The page moves through the slider, its row laid out as the page's rows are.
void OverviewCommands::Seek(double share) {
    const int64_t size = form_.State().FileImage().Size();
    if (size <= 0)
        return;
    // A share of 1 would give the offset just past the end, so it is held to the last byte.
    const auto offset =
        std::min<int64_t>(size - 1, static_cast<int64_t>(share * static_cast<double>(size)));
    const WindowState& state = form_.State();
    // With 19 bytes a row and the page at 5, offset 30 gives row start 24. Offset 2 gives -14,
    // which becomes 0.
    form_.tr1->SetPosition(std::max<int64_t>(0, state.Layout.RowStart(state.PageStart, offset)));
    ShowMarks();
}

// Uses the map's size, not the document's, because the bands divide the map.
std::string OverviewCommands::HintAt(double share) const {
    const int band = map_.BandAt(static_cast<int64_t>(share * static_cast<double>(map_.Size())));
    if (band < 0)
        return "No bytes";
    const ByteRange range = map_.BandRange(band);
    return HexOffset(range.start) + " to " + HexOffset(range.End() - 1) + ": " +
           BandClassName(map_.Class(band));
}
