/*
 * Makes a Qt table view behave as a string grid that counts its fixed cells: the headers stand for
 * the fixed columns and rows, and a Qt index plus FixedCols() or FixedRows() gives the grid's own
 * numbers. Each move of the current cell goes through the selection model into AllowMoveTo, which
 * asks the handler and then sets col_ and row_. Loading, typing and reverting in the editor work
 * on that cell, with flags that tell the user's changes from the program's. Key, mouse, edit and
 * exit handlers run inside Application->Dispatch, and a handler that fails there counts as a
 * refusal or as having used up the event.
 */
#include "platform/qt/GridView.h"

#include "platform/Application.h"
#include "platform/Keys.h"
#include "platform/qt/AccessibleGrid.h"
#include "platform/qt/AccessibleNotices.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/Color.h"
#include "platform/qt/DesignedStyle.h"
#include "platform/qt/Font.h"
#include "platform/qt/GridDelegate.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/GridSelectionModel.h"
#include "platform/qt/MarkColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace {
// Qt draws a cell's grid line inside the cell; the designed widths and heights leave it out.
constexpr int kGridLine = 1;
// Return and Enter share one code, so a key handler cannot tell them apart.
constexpr std::array<std::pair<int, uint16_t>, 14> kNavigationKeys{{
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Backspace, VK_BACK},
}};

// Left is the fallback for every button but right and middle. A move event carries no button of
// its own, so it is reported as mbLeft too.
TMouseButton ButtonOf(Qt::MouseButton button) {
    if (button == Qt::RightButton)
        return TMouseButton::mbRight;
    return button == Qt::MiddleButton ? TMouseButton::mbMiddle : TMouseButton::mbLeft;
}

// A letter with Ctrl is named by its capital, as the library names it; without Ctrl it is typing.
uint16_t VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    for (const auto& [qtKey, virtualKey] : kNavigationKeys)
        if (qtKey == key)
            return virtualKey;
    // Qt numbers its letter keys in a row, as the capitals are: Ctrl+C gives 'A' + 2, which is
    // 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && (event.modifiers() & Qt::ControlModifier))
        return static_cast<uint16_t>('A' + (key - Qt::Key_A));
    // Zero stands for a key without a code; KeyTaken raises no event for it.
    return 0;
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? ssShift : 0) |
           (modifiers & Qt::AltModifier ? ssAlt : 0) |
           (modifiers & Qt::ControlModifier ? ssCtrl : 0);
}
} // namespace

// The model must be set before the selection model, because setModel installs a selection model of
// its own, which the next call replaces. The hooks on model_ are in place before the closing
// Reshape fills the grid.
GridView::GridView(TStringGrid& control)
    : control_(control), model_(new GridModel(this)), delegate_(new GridDelegate(*this)) {
    setModel(model_);
    setSelectionModel(new GridSelectionModel(model_, *this));
    setItemDelegate(delegate_);
    // Turns off only Qt's own selection of cells: the current index still moves, and the selected
    // characters are kept in the model as bits for each cell.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone); // a text too wide for its cell is cut, not shortened
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(2);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setStyle(DesignedStyle()); // the fixed cells keep their designed colours
        header->setSectionsClickable(false);
        header->setHighlightSections(false);
        header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The style's own minimum would keep narrow columns and low rows larger than they were
        // designed.
        header->setMinimumSectionSize(1);
    }
    // Qt offers no accessor for the corner button, so it is looked up among the children, before
    // any editor or other button can be there. Its paint events then come to eventFilter.
    if (auto* corner = findChild<QAbstractButton*>()) {
        corner->setStyle(DesignedStyle());
        corner->installEventFilter(this);
    }
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
    // A call with true sets the delegate's suppressReload. A call with false clears it and only
    // then tells screen readers about the current cell and the selection, so the notices follow
    // the model's changes.
    model_->aroundFlush = [this](bool emitting) {
        delegate_->suppressReload = emitting;
        if (!emitting) {
            TellCurrentCellChange();
            TellSelectionChange();
        }
    };
    model_->markColor = [this] { return MarkColor(); };
    model_->tintColor = [this](uint8_t tint) { return TintColor(tint); };
    // tintWords_ has one entry more than there are tints, as index 0 is the cell without a tint.
    // The min keeps a larger number inside the array.
    model_->tintWords = [this](uint8_t tint) {
        return AnsiToQString(tintWords_[std::min<int>(tint, TStringGrid::Tints)]);
    };
    Reshape(5, 5, 1, 1);
}

// Sets the grid's size and puts the current cell on the first one that is not fixed, which also
// drops the mark of a user's edit.
void GridView::Reshape(int cols, int rows, int fixedCols, int fixedRows) {
    model_->Reshape(cols, rows, fixedCols, fixedRows);
    cellEdited_ = false;
    col_ = FixedCols();
    row_ = FixedRows();
    // col_ and row_ already name this cell, so AllowMoveTo accepts the move at once and
    // OnSelectCell is not raised.
    selectionModel()->setCurrentIndex(model_->IndexOf(col_, row_), QItemSelectionModel::NoUpdate);
}

GridView::~GridView() {
    // The focus may still move while the base classes are being destroyed; the lambda would then
    // run on a grid whose members are gone.
    disconnect(focusConnection_);
}

void GridView::SetOptions(const TPropValue& options) {
    model_->SetEditable(options.Contains("goEditing"));
    // Qt draws the lines both ways or not at all, so either option turns on both.
    setShowGrid(options.Contains("goVertLine") || options.Contains("goHorzLine"));
}

// The fixed cells are drawn on the fixed colour, in the grid's font colour.
void GridView::ApplyFixedColor() {
    for (QWidget* fixed :
         {static_cast<QWidget*>(horizontalHeader()), static_cast<QWidget*>(verticalHeader())}) {
        QPalette palette = fixed->palette();
        // The inactive group is set as well, so the fixed cells keep their colours when the window
        // is no longer the active one.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            // Without a valid fixed colour the palette's own button colour stays.
            if (fixedColor_.isValid())
                palette.setColor(group, QPalette::Button, fixedColor_);
            palette.setColor(group, QPalette::Window, this->palette().color(QPalette::Base));
            palette.setColor(group, QPalette::ButtonText, ControlFontColor(control_));
        }
        fixed->setPalette(palette);
    }
}

int GridView::ColCount() const {
    return model_->Cols();
}
int GridView::RowCount() const {
    return model_->Rows();
}
int GridView::FixedCols() const {
    return model_->FixedCols();
}
int GridView::FixedRows() const {
    return model_->FixedRows();
}

// Besides moving the current cell back to the first one, this returns every column, the fixed ones
// included, to the default width. Widths of single columns must therefore be set after the count.
void GridView::SetColCount(int cols) {
    Reshape(cols, RowCount(), FixedCols(), FixedRows());
    for (int c = 0; c < cols; ++c)
        SetColWidth(c, defaultColWidth_);
}

void GridView::SetRowCount(int rows) {
    Reshape(ColCount(), rows, FixedCols(), FixedRows());
    for (int r = 0; r < rows; ++r)
        SetRowHeight(r, defaultRowHeight_);
}

const std::string& GridView::Cell(int col, int row) const {
    return model_->Cell(col, row);
}

TCellMarks GridView::CellSelected(int col, int row) const {
    return model_->Selected(col, row);
}

void GridView::SetCell(int col, int row, const std::string& text, TCellMarks marks,
                       TCellMarks selected) {
    // Compared before the write, which replaces the old bits. TellSelectionChange later uses up
    // the flag.
    if (model_->Selected(col, row) != selected)
        selectionChanged_ = true;
    model_->SetCell(col, row, text, marks, selected);
    // While TakeEditorText copies the user's typing, the cell still counts as edited and the
    // editor must keep its text and cursor. Any other write to the current cell comes from the
    // program, so it clears the mark and reloads an open editor.
    if (copyingEdit_ || col != col_ || row != row_)
        return;
    cellEdited_ = false;
    if (editor_)
        ReloadEditor();
}

// A mark written with the control's constant is stored through the model, so a difference between
// the two stops the build.
static_assert(TStringGrid::ContinuationMark == GridModel::ContinuationMark);

void GridView::SetCellChars(int col, int row, const std::string& text, const std::u32string& chars,
                            TCellMarks marks, TCellMarks selected) {
    if (model_->Selected(col, row) != selected)
        selectionChanged_ = true;
    // With nothing to show, the model is handed an explicit empty text to display, unlike
    // SetCell's call above, which passes none.
    if (chars.empty())
        model_->SetCell(col, row, text, marks, selected, QString::fromUcs4(chars.data(), 0));
    else
        model_->SetCellChars(col, row, text, marks, selected, chars);
    if (editor_ && !copyingEdit_ && col == col_ && row == row_)
        ReloadEditor();
}

TCellMarks GridView::CellMarks(int col, int row) const {
    return model_->Marks(col, row);
}

QColor GridView::MarkColor() const {
    return MarkColorOn(palette().color(QPalette::Base));
}

void GridView::SetCellTint(int col, int row, int tint) {
    // The clamp comes before the narrowing to eight bits: 256 becomes the highest tint, where a
    // bare cast would wrap it to 0, no tint.
    model_->SetTint(col, row, static_cast<uint8_t>(std::clamp(tint, 0, TStringGrid::Tints)));
}

int GridView::CellTint(int col, int row) const {
    return model_->Tint(col, row);
}

void GridView::SetTintWords(int tint, const std::string& words) {
    tintWords_[std::clamp(tint, 0, TStringGrid::Tints)] = words;
}

// A quarter of the way from the ground to the tint's hue on a light theme, a third on a dark
// one, then moved as little as needed for the text to read on it.
QColor GridView::TintColor(int tint) const {
    // Tints count from 1, so the first hue belongs to tint 1; an argument of 0 or less is treated
    // as 1.
    static const QColor hues[TStringGrid::Tints] = {
        QColor(0xF0, 0xA0, 0x00), QColor(0xE0, 0x30, 0x30), QColor(0x20, 0xB0, 0x40)};
    const QColor ground = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    const QColor& hue = hues[std::clamp(tint, 1, TStringGrid::Tints) - 1];
    const double share = ground.lightnessF() > 0.5 ? 0.25 : 0.35;
    // On a white ground tint 1 mixes red 255 + (240 - 255) * 0.25 = 251, green 231 and blue 191,
    // with fractions cut off, before ReadableGround adjusts the result to the text colour.
    const auto mix = [share](int from, int to) {
        return static_cast<int>(from + (to - from) * share);
    };
    return ReadableGround(QColor(mix(ground.red(), hue.red()), mix(ground.green(), hue.green()),
                                 mix(ground.blue(), hue.blue())),
                          ink);
}

void GridView::RedrawBands() {
    // CellBand asks the bander at each call and stores nothing, so new bands show with a repaint.
    viewport()->update();
}

void GridView::ReloadEditor() {
    // The editor must be open: callers test editor_ first.
    LoadEditor(*editor_, model_->IndexOf(col_, row_));
}

// All fixed columns share the vertical header, so each of them reports the same width. The minimum
// is read because setFixedWidth sets it at once, while the actual width may wait for the layout.
int GridView::ColWidth(int col) const {
    if (col < FixedCols())
        return verticalHeader()->minimumWidth() - kGridLine;
    return columnWidth(col - FixedCols()) - kGridLine;
}

// Adds the grid line that ColWidth takes off again: a width of 64 is stored as 65 and read back as
// 64.
void GridView::SetColWidth(int col, int width) {
    if (col < FixedCols())
        verticalHeader()->setFixedWidth(width + kGridLine);
    else
        setColumnWidth(col - FixedCols(), width + kGridLine);
}

int GridView::RowHeight(int row) const {
    if (row < FixedRows())
        return horizontalHeader()->minimumHeight() - kGridLine;
    return rowHeight(row - FixedRows()) - kGridLine;
}

void GridView::SetRowHeight(int row, int height) {
    if (row < FixedRows())
        horizontalHeader()->setFixedHeight(height + kGridLine);
    else
        verticalHeader()->resizeSection(row - FixedRows(), height + kGridLine);
}

bool GridView::SelectCell(int col, int row) {
    // The move runs through GridSelectionModel into AllowMoveTo, which changes col_ and row_ only
    // when it accepts; comparing them afterwards gives the answer.
    selectionModel()->setCurrentIndex(model_->IndexOf(col, row), QItemSelectionModel::NoUpdate);
    return col_ == col && row_ == row;
}

void GridView::HideEditor() {
    if (!editor_)
        return;
    // Read before closing, which sets editor_ to null. In a window that is not active the editor
    // has no focus as such, but it is still the window's focus widget and would get the focus
    // back.
    const bool hadFocus = editor_->hasFocus() || window()->focusWidget() == editor_;
    closeEditor(editor_, QAbstractItemDelegate::NoHint);
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

std::string GridView::EditorText() const {
    return editor_ ? QStringToAnsi(editor_->text()) : Cell(col_, row_);
}

int GridView::FontSize() const {
    return PixelsToPoints(font().pixelSize());
}

void GridView::SetFontSize(int points) {
    QFont f = font();
    f.setPixelSize(PointsToPixels(points));
    setFont(f);
}

bool GridView::AllowMoveTo(const QModelIndex& index) {
    // An invalid index clears Qt's current index; col_ and row_ keep their last cell.
    if (!index.isValid())
        return true;
    const int col = index.column() + FixedCols();
    const int row = index.row() + FixedRows();
    if (col == col_ && row == row_)
        return true;
    // Starts as true, so a grid without a handler allows every move. During the call Col() and
    // Row() still give the old cell.
    bool canSelect = true;
    const bool handled = Application->Dispatch([&] {
        if (onSelectCell_)
            onSelectCell_(&control_, col, row, canSelect);
    });
    if (!handled || !canSelect) {
        // The message box that told of the error took the focus; the user goes on typing.
        if (editor_)
            editor_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Set before the base class moves its index, so whatever reacts to that move already reads the
    // new cell here.
    col_ = col;
    row_ = row;
    cellEdited_ = false;
    return true;
}

// Fills the editor with the cell's text, which OnGetEditText may replace first. The text finally
// shown is kept in loadedText_, and that is what RevertEdit writes back.
void GridView::LoadEditor(QLineEdit& editor, const QModelIndex& index) {
    const int col = index.column() + FixedCols();
    const int row = index.row() + FixedRows();
    std::string value = Cell(col, row);
    Application->Dispatch([&] {
        if (onGetEditText_)
            onGetEditText_(&control_, col, row, value);
    });
    editor.setText(AnsiToQString(value));
    loadedText_ = value;
    // Cleared after setText, so that loading leaves no trace of a user's edit.
    cellEdited_ = false;
    if (cellNamer_)
        editor.setAccessibleName(AnsiToQString(cellNamer_(col, row)));
}

std::string GridView::CellPlace(int col, int row) const {
    return cellPlacer_ ? cellPlacer_(col, row) : std::string();
}

// The page moved under the cell cursor (Page Down, the wheel, a search's hit), so the cursor's
// cell reads differently though the focus stayed on it: a screen reader hears its new name.
// A screen reader hears that the selected cells changed, and reads them through the table.
void GridView::TellSelectionChange() {
    // The flag is cleared even when nobody listens, so a screen reader started later is not told
    // of an old change.
    if (!std::exchange(selectionChanged_, false) || !AccessibleNoticesHeard())
        return;
    QAccessibleEvent changed(this, QAccessible::SelectionWithin);
    RaiseAccessibleNotice(changed);
}

// Tells a screen reader that the current cell's name changed while the cursor stayed on the same
// cell of a focused grid.
void GridView::TellCurrentCellChange() {
    if (!AccessibleNoticesHeard())
        return;
    auto* table = dynamic_cast<AccessibleGrid*>(QAccessible::queryAccessibleInterface(this));
    QAccessibleInterface* cell = table ? table->CellInterface(col_, row_) : nullptr;
    if (!cell)
        return;
    const QString name = cell->text(QAccessible::Name);
    const bool sameCell = toldCol_ == col_ && toldRow_ == row_;
    toldCol_ = col_;
    toldRow_ = row_;
    // The exchange comes first in the test, so the name is remembered even when nothing is told.
    // After a move to another cell the new name is only stored; a later change of it under the
    // cursor, say from "1F4: 41" to "204: 42", is told.
    if (std::exchange(toldName_, name) == name || !sameCell || !hasFocus())
        return;
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    changed.setChild(table->indexOfChild(cell));
    RaiseAccessibleNotice(changed);
}

void GridView::RevertEdit() {
    // Writes to the model directly, so an open editor is not reloaded as SetCell would do. Marks
    // and selected characters stay as they are.
    model_->SetCell(col_, row_, loadedText_, model_->Marks(col_, row_),
                    model_->Selected(col_, row_));
    cellEdited_ = false;
}

void GridView::EditorOpened(QLineEdit* editor) {
    // editor_ is a QPointer and turns null by itself should Qt delete the editor without
    // closeEditor.
    editor_ = editor;
}

void GridView::TakeEditorText(const QString& text) {
    cellEdited_ = true;
    // One entry per character: a character outside the 16-bit range takes two units in a QString
    // but one here. This copy keeps what the conversion to the code page below may lose.
    const QList<uint> points = text.toUcs4();
    editedChars_.assign(points.begin(), points.end());
    // Should this write lead back into SetCell or SetCellChars for the same cell, the flag keeps
    // them from reloading the editor under the user's cursor.
    copyingEdit_ = true;
    model_->SetCell(col_, row_, QStringToAnsi(text), model_->Marks(col_, row_),
                    model_->Selected(col_, row_));
    copyingEdit_ = false;
}

bool GridView::IsMenu(const QWidget* widget) {
    return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget);
}

bool GridView::IsInside(const QWidget* widget) const {
    // isAncestorOf is false for the widget itself, hence the separate test. Headers, viewport and
    // editor count as inside.
    return widget && (widget == this || isAncestorOf(widget));
}

void GridView::LeaveBeforeClosing() {
    // The focus change that follows would raise OnExit a second time; OnFocusChanged sees this
    // flag, clears it and stays silent once.
    exitRaised_ = true;
    RaiseExit();
}

void GridView::RaiseExit() {
    Application->Dispatch([this] {
        if (onExit_)
            onExit_(&control_);
    });
}

void GridView::OnFocusChanged(QWidget* old, QWidget* now) {
    // Leaving means that the focus goes from inside the grid to another widget of the same window.
    // An editor being closed, a switch to another window or application, and a menu do not count.
    if (closingEditor_ || !IsInside(old) || !now || IsInside(now) || now->window() != window() ||
        IsMenu(now))
        return;
    if (exitRaised_) {
        exitRaised_ = false;
        return;
    }
    RaiseExit();
}

// Walks the window's focus chain past the grid's own children and past widgets that are hidden,
// disabled or take no Tab focus. The chain is a ring, so coming back to the grid ends the search
// and leaves the focus where it is.
void GridView::FocusNeighbour(bool forward) {
    QWidget* next = forward ? nextInFocusChain() : previousInFocusChain();
    while (next && next != this &&
           (IsInside(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() ||
            !next->isEnabled()))
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
    if (next && next != this)
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Closing may pass the focus around, which OnFocusChanged must not take for leaving the grid.
    closingEditor_ = true;
    QTableView::closeEditor(editor, hint);
    closingEditor_ = false;
    // Qt deletes a closed editor later, so the QPointer alone would report it as open until then.
    if (editor == editor_)
        editor_ = nullptr;
}

bool GridView::KeyTaken(const QKeyEvent& event) {
    uint16_t key = VirtualKey(event);
    // The handler gets a local key that it may set to 0 to say that it used the key up; a key with
    // no code never reaches it.
    if (!onKeyDown_ || key == 0)
        return false;
    // A handler that failed has done with the key too.
    const bool done =
        Application->Dispatch([&] { onKeyDown_(&control_, key, ShiftOf(event.modifiers())); });
    return !done || key == 0;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // The program's handler comes before any editing or cursor movement, so it can take over even
    // F2 and the arrow keys.
    if (KeyTaken(*event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F2 && !editor_) {
        edit(currentIndex(), EditKeyPressed, event);
        // The cell may refuse editing, so the editor is checked again. An opened one starts with
        // the cursor at the end and nothing selected, so typing adds to the text.
        if (editor_) {
            editor_->deselect();
            editor_->end(false);
        }
        return;
    }
    // Qt opens its editor on keys with printable text only; Backspace opens it as well.
    if (event->key() == Qt::Key_Backspace && !editor_ && edit(currentIndex(), AnyKeyPressed, event))
        return;
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // Both are read before the base class handles the press, since that makes the clicked cell
    // current. So the first click on a cell only selects it and the next one opens its editor,
    // while OnMouseDown, raised afterwards, already sees the new cell.
    const QModelIndex clicked = indexAt(event->position().toPoint());
    const bool wasCurrent = clicked.isValid() && clicked == currentIndex();
    const bool extending = event->modifiers() & Qt::ShiftModifier;
    QTableView::mousePressEvent(event);
    RaiseMouse(onMouseDown_, *event);
    // A press that extends a selection is no click on the current cell: it opens no editor.
    if (!wasCurrent || extending)
        return;
    // AllEditTriggers is passed because the view's own triggers name only keys and would not let a
    // click open the editor.
    if (editor_)
        editor_->setFocus(Qt::MouseFocusReason);
    else
        edit(clicked, AllEditTriggers, event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    // Only a move with a button held goes to the handler; plain hovering stays with the view.
    if (onMouseMove_ && event->buttons() != Qt::NoButton) {
        RaiseMouse(onMouseMove_, *event);
        return; // the handler decides what a drag does, not the view
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    RaiseMouse(onMouseUp_, *event);
}

void GridView::RaiseMouse(const TMouseEvent& handler, const QMouseEvent& event) {
    if (!handler)
        return;
    // Qt gives the position relative to the viewport, which excludes the headers. Going through
    // the screen gives the grid's own coordinates, the ones MouseToCell and CharAt expect.
    const QPoint at = mapFromGlobal(event.globalPosition().toPoint());
    (void)Application->Dispatch([&] {
        handler(&control_, ButtonOf(event.button()), ShiftOf(event.modifiers()), at.x(), at.y());
    });
}

bool GridView::MouseToCell(int X, int Y, int& col, int& row) const {
    const QPoint inView = viewport()->mapFrom(this, QPoint(X, Y));
    const QModelIndex index = indexAt(inView);
    // A point over the headers lies outside the viewport but could still match a cell scrolled
    // beneath them. On false, col and row are left untouched.
    if (!index.isValid() || !viewport()->rect().contains(inView))
        return false;
    col = index.column() + FixedCols();
    row = index.row() + FixedRows();
    return true;
}

int GridView::CharAt(int col, int row, int X) const {
    const QModelIndex index = model_->IndexOf(col, row);
    const QRect cell = visualRect(index);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 2;
    const int x = viewport()->mapFrom(this, QPoint(X, 0)).x() - cell.left() - margin;
    const QString text = AnsiToQString(Cell(col, row));
    const QFontMetricsF metrics(font());
    // Finds the first character whose right edge lies beyond x. With characters 8 wide and x at
    // 20, the edges are 8, 16 and 24, so the answer is 2; a negative x gives 0. Measuring whole
    // beginnings of the text takes kerning into account.
    for (int i = 0; i < text.size(); ++i)
        if (x < metrics.horizontalAdvance(text.left(i + 1)))
            return i;
    return static_cast<int>(text.size());
}

int GridView::ClientHeight() const {
    return height();
}

int GridView::CellsWidth() const {
    return contentsRect().width();
}

int GridView::CellsHeight() const {
    return contentsRect().height();
}

void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Raised after the base class has handled the new size, so the handler measures the resized
    // grid.
    if (onResize_)
        onResize_(&control_);
}

std::pair<int, int> GridView::RowsOnScreen(int first, int last) const {
    const QRect top = visualRect(model_->IndexOf(FixedCols(), first));
    const QRect bottom = visualRect(model_->IndexOf(FixedCols(), last));
    // A QRect's bottom is its last line inside, so 1 is added: a row at 100 with height 25 ends at
    // 124 and gives 100 and 125.
    return {viewport()->mapToGlobal(top.topLeft()).y(),
            viewport()->mapToGlobal(bottom.bottomLeft()).y() + 1};
}

// The second click of a double click lands on the cell that the first one made current.
void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    const QModelIndex clicked = indexAt(event->position().toPoint());
    // Qt sends the second press here and not to mousePressEvent, so the editor has to be opened
    // here, unless a double-click handler takes its place.
    if (!editor_ && clicked.isValid() && clicked == currentIndex()) {
        if (onDblClick_)
            Application->Dispatch([&] { onDblClick_(&control_); });
        else
            edit(clicked, AllEditTriggers, nullptr);
    }
}

// Touch pads turn the wheel by parts of a notch: the handler hears of each whole notch.
void GridView::wheelEvent(QWheelEvent* event) {
    const int turned = event->angleDelta().y();
    if (!onMouseWheel_ || turned == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    wheelRest_ += turned;
    // Division cuts toward zero, so both directions work alike: with a notch of 120, turns of 50
    // and 80 add up to 130, which reports 120 and keeps 10; -130 reports -120 and keeps -10.
    const int delta = wheelRest_ / WHEEL_DELTA * WHEEL_DELTA;
    // Accepted even for part of a notch, so that the event does not travel on to a parent widget.
    event->accept();
    if (delta == 0)
        return;
    wheelRest_ -= delta;
    bool handled = false;
    const bool done = Application->Dispatch(
        [&] { onMouseWheel_(&control_, ShiftOf(event->modifiers()), delta, handled); });
    // The view scrolls only when the handler completed and left the turn unhandled; after a
    // failure nothing scrolls.
    if (done && !handled)
        QTableView::wheelEvent(event);
}

// The fixed corner cell shows its text, which Qt's corner button does not draw.
bool GridView::eventFilter(QObject* object, QEvent* event) {
    auto* corner = qobject_cast<QAbstractButton*>(object);
    if (!corner || event->type() != QEvent::Paint)
        return QTableView::eventFilter(object, event);
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.rect = corner->rect();
    option.position = QStyleOptionHeader::OnlyOneSection;
    // Without both a fixed column and a fixed row, cell 0, 0 is no corner cell, so no text is
    // drawn.
    option.text = FixedCols() > 0 && FixedRows() > 0 ? AnsiToQString(Cell(0, 0)) : QString();
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The header's palette carries the colours set by ApplyFixedColor, so the corner matches the
    // other fixed cells.
    option.palette = horizontalHeader()->palette();
    QPainter painter(corner);
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
    // Ends the event here; otherwise the button would paint itself over the text.
    return true;
}
