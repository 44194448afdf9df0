/*
 * Puts a control's interface in front of a GridView, which keeps the cells, the current cell and
 * the editor. Nearly every method hands its arguments to the view through view_ and returns the
 * view's answer, so a change in how the grid behaves usually belongs in the view. Two routes come
 * in by name instead: a property value reaches the setter registered for it at construction, and
 * an event handler is stored by BindEvent in a field of the view. Counts that arrive as properties
 * are checked against the grid's present shape on the way, while direct calls pass theirs on as
 * given.
 */
#include "platform/StringGrid.h"

#include "platform/qt/Color.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/GridView.h"

namespace {
// Far more than a page of bytes needs, and few enough cells to hold at once.
constexpr int64_t kMaxCount = 1024;

// A count outside least..most would make the grid look for cells it does not have (a negative
// fixed count reads before the first cell), so the description is refused instead.
int CountIn(const TPropValue& value, int64_t least, int64_t most) {
    // The count stays in 64 bits until it has passed the check, so a number too large for int is
    // refused instead of wrapping into the range. The cast below then cannot lose anything, since
    // no caller allows more than kMaxCount.
    const int64_t count = value.AsInt();
    if (count < least || count > most)
        throw Exception("Invalid property value: " + std::to_string(count) + " is not in " +
                        std::to_string(least) + ".." + std::to_string(most));
    return static_cast<int>(count);
}
} // namespace

// The view is created as an argument to the base class, so it receives a reference to a grid that
// is not yet constructed. view_ can be looked up only once the base has its Face, which the order
// of initialisation ensures.
TStringGrid::TStringGrid(TComponent* owner)
    : TControl(owner, std::make_unique<Face>(new GridView(*this), QPalette::Base)),
      view_(&GridViewOf(*this)) {
    // Publishing waits for the constructor's body because the grid's setters capture the view,
    // which View() can give only after view_ is set.
    PublishControlProperties();
    PublishGridProperties();
}

// view_ is a plain pointer that this class does not delete; the view was handed over to the Face
// at construction.
TStringGrid::~TStringGrid() = default;

// Registers one setter for each property name. The setters run later and read the grid's shape at
// that moment, so the order in which values arrive matters: with FixedCols at 1, ColCount accepts
// 2 to 1024, but once FixedCols is 4, a ColCount of 4 is refused, as 5 is then the least.
void TStringGrid::PublishGridProperties() {
    GridView& view = View();
    Publish("ColCount",
            [this](const TPropValue& v) { SetColCount(CountIn(v, FixedCols() + 1, kMaxCount)); });
    Publish("RowCount",
            [this](const TPropValue& v) { SetRowCount(CountIn(v, FixedRows() + 1, kMaxCount)); });
    // The upper limit leaves at least one column that is not fixed: a grid of 5 columns accepts 0
    // to 4. The other three numbers are passed as they stand, because Reshape takes the whole
    // shape at once.
    Publish("FixedCols", [this, &view](const TPropValue& v) {
        view.Reshape(ColCount(), RowCount(), CountIn(v, 0, ColCount() - 1), FixedRows());
    });
    Publish("FixedRows", [this, &view](const TPropValue& v) {
        view.Reshape(ColCount(), RowCount(), FixedCols(), CountIn(v, 0, RowCount() - 1));
    });
    // Besides keeping the default, this overwrites the width of each present column, so individual
    // widths last only if they are set afterwards.
    Publish("DefaultColWidth", [this, &view](const TPropValue& v) {
        view.defaultColWidth_ = static_cast<int>(v.AsInt());
        for (int c = 0; c < ColCount(); ++c)
            SetColWidth(c, view.defaultColWidth_);
    });
    Publish("DefaultRowHeight", [this, &view](const TPropValue& v) {
        view.defaultRowHeight_ = static_cast<int>(v.AsInt());
        for (int r = 0; r < RowCount(); ++r)
            SetRowHeight(r, view.defaultRowHeight_);
    });
    Publish("FixedColor", [&view](const TPropValue& v) {
        view.fixedColor_ = ColorFromValue(v);
        view.ApplyFixedColor();
    });
    Publish("Options", [&view](const TPropValue& v) { view.SetOptions(v); });
    // Each direction is decided separately: "ssVertical" turns the horizontal bar off and shows
    // the vertical one when needed. Text other than the three names compared here turns both off.
    Publish("ScrollBars", [&view](const TPropValue& v) {
        const bool both = v.AsText() == "ssBoth";
        view.setHorizontalScrollBarPolicy(
            both || v.AsText() == "ssHorizontal" ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(
            both || v.AsText() == "ssVertical" ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    });
    Publish("BiDiMode", [&view](const TPropValue& v) {
        view.setLayoutDirection(v.AsText() == "bdRightToLeft" ? Qt::RightToLeft : Qt::LeftToRight);
    });
    // The value is read as a boolean and dropped, so this property leaves the layout direction as
    // BiDiMode set it.
    Publish("ParentBiDiMode", [](const TPropValue& v) { (void)v.AsBool(); });
    // Item 0 is the width of column 0, fixed columns included. A list shorter than the grid leaves
    // the remaining columns as they were.
    Publish("ColWidths", [this](const TPropValue& v) {
        for (size_t c = 0; c < v.items.size(); ++c)
            SetColWidth(static_cast<int>(c), static_cast<int>(v.items[c].AsInt()));
    });
    Publish("RowHeights", [this](const TPropValue& v) {
        for (size_t r = 0; r < v.items.size(); ++r)
            SetRowHeight(static_cast<int>(r), static_cast<int>(v.items[r].AsInt()));
    });
}

// The base class goes first, so the fixed cells' colour is applied last, by the same step that
// ends the FixedColor setter.
void TStringGrid::ApplyColor() {
    TControl::ApplyColor();
    View().ApplyFixedColor();
}

int TStringGrid::ColCount() const {
    return View().ColCount();
}
int TStringGrid::RowCount() const {
    return View().RowCount();
}
void TStringGrid::SetColCount(int cols) {
    View().SetColCount(cols);
}
void TStringGrid::SetRowCount(int rows) {
    View().SetRowCount(rows);
}
int TStringGrid::FixedCols() const {
    return View().FixedCols();
}
int TStringGrid::FixedRows() const {
    return View().FixedRows();
}

const std::string& TStringGrid::Cell(int col, int row) const {
    return View().Cell(col, row);
}
void TStringGrid::SetCell(int col, int row, const std::string& text, TCellMarks marks,
                          TCellMarks selected) {
    View().SetCell(col, row, text, marks, selected);
}
void TStringGrid::SetCellChars(int col, int row, const std::string& text,
                               const std::u32string& chars, TCellMarks marks, TCellMarks selected) {
    View().SetCellChars(col, row, text, chars, marks, selected);
}
TCellMarks TStringGrid::CellMarks(int col, int row) const {
    return View().CellMarks(col, row);
}
TCellMarks TStringGrid::CellSelected(int col, int row) const {
    return View().CellSelected(col, row);
}
void TStringGrid::SetCellTint(int col, int row, int tint) {
    View().SetCellTint(col, row, tint);
}
int TStringGrid::CellTint(int col, int row) const {
    return View().CellTint(col, row);
}
void TStringGrid::SetTintWords(int tint, const std::string& words) {
    View().SetTintWords(tint, words);
}
int TStringGrid::ColWidth(int col) const {
    return View().ColWidth(col);
}
// DefaultColWidth and ColWidths set their widths through here too, so a change to this method
// affects them as well as direct callers.
void TStringGrid::SetColWidth(int col, int width) {
    View().SetColWidth(col, width);
}
int TStringGrid::RowHeight(int row) const {
    return View().RowHeight(row);
}
void TStringGrid::SetRowHeight(int row, int height) {
    View().SetRowHeight(row, height);
}

bool TStringGrid::MouseToCell(int X, int Y, int& col, int& row) const {
    return View().MouseToCell(X, Y, col, row);
}
int TStringGrid::CharAt(int col, int row, int X) const {
    return View().CharAt(col, row, X);
}
int TStringGrid::ClientHeight() const {
    return View().ClientHeight();
}
int TStringGrid::CellsWidth() const {
    return View().CellsWidth();
}
int TStringGrid::CellsHeight() const {
    return View().CellsHeight();
}
std::pair<int, int> TStringGrid::RowsOnScreen(int first, int last) const {
    return View().RowsOnScreen(first, last);
}

int TStringGrid::Col() const {
    return View().Col();
}
int TStringGrid::Row() const {
    return View().Row();
}
bool TStringGrid::SelectCell(int col, int row) {
    return View().SelectCell(col, row);
}
bool TStringGrid::EditorOpen() const {
    return View().EditorOpen();
}
bool TStringGrid::CellEdited() const {
    return View().CellEdited();
}
const std::u32string& TStringGrid::EditedChars() const {
    return View().EditedChars();
}
void TStringGrid::HideEditor() {
    View().HideEditor();
}
std::string TStringGrid::EditorText() const {
    return View().EditorText();
}

void TStringGrid::SetCellNamer(TCellNamer namer) {
    View().SetCellNamer(std::move(namer));
}
// Each call replaces both values: leaving the separator out puts ": " back instead of keeping the
// one given earlier.
void TStringGrid::SetCellPlacer(TCellNamer placer, std::string separator) {
    View().SetCellPlacer(std::move(placer), std::move(separator));
}
std::string TStringGrid::CellPlace(int col, int row) const {
    return View().CellPlace(col, row);
}
const std::string& TStringGrid::PlaceSeparator() const {
    return View().PlaceSeparator();
}

void TStringGrid::SetCellBander(TCellBander bander) {
    View().SetCellBander(std::move(bander));
}
int TStringGrid::CellBand(int col, int row, int character) const {
    return View().CellBand(col, row, character);
}
// The bands come from the function given to SetCellBander, and a change in what it would answer
// does not announce itself, so the program has to call this.
void TStringGrid::RedrawBands() {
    View().RedrawBands();
}

int TStringGrid::FontSize() const {
    return View().FontSize();
}
void TStringGrid::SetFontSize(int points) {
    View().SetFontSize(points);
}

// Stores the handler in the view's field for that event, converted to the type the event calls;
// binding the same event again replaces the earlier handler. Names not listed here go to the base
// class, while a listed name never reaches it.
void TStringGrid::BindEvent(const std::string& event, const THandler& handler) {
    GridView& view = View();
    if (event == "OnExit")
        view.onExit_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnResize")
        view.onResize_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnGetEditText")
        view.onGetEditText_ = HandlerAs<TGetEditEvent>(handler, event);
    else if (event == "OnSelectCell")
        view.onSelectCell_ = HandlerAs<TSelectCellEvent>(handler, event);
    else if (event == "OnKeyDown")
        view.onKeyDown_ = HandlerAs<TKeyEvent>(handler, event);
    else if (event == "OnMouseWheel")
        view.onMouseWheel_ = HandlerAs<TMouseWheelEvent>(handler, event);
    else if (event == "OnMouseDown")
        view.onMouseDown_ = HandlerAs<TMouseEvent>(handler, event);
    else if (event == "OnDblClick")
        view.onDblClick_ = HandlerAs<TNotifyEvent>(handler, event);
    else if (event == "OnMouseMove")
        view.onMouseMove_ = HandlerAs<TMouseEvent>(handler, event);
    else if (event == "OnMouseUp")
        view.onMouseUp_ = HandlerAs<TMouseEvent>(handler, event);
    else
        TControl::BindEvent(event, handler);
}
