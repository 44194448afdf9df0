/*
 * Holds a grid's cells in flat row-by-row arrays that share one slot number per cell: code page
 * text, replacement text, mark bits, selection bits and tint. The setters compare before they
 * store, and a change only queues a flush, so that many writes end in one round of change
 * notifications. Callers count columns and rows from the grid's corner, fixed ones included, while
 * Qt's indexes start after the fixed ones; the methods that answer the view add the fixed counts
 * back. Those answers are read from the arrays at the time of the call, so a repaint before the
 * flush already sees new contents.
 */
#include "platform/qt/GridModel.h"

#include "platform/qt/CodePage.h"

#include <QColor>

#include <algorithm>

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// Keeps the contents of cells that lie in both the old and the new shape; the others start empty,
// unmarked and untinted. Slot() computes with the old cols_ until the copying is done, so the new
// sizes may be stored only afterwards. Going from 3 to 5 columns, cell (1, 2) moves from slot
// 2*3+1 = 7 to 2*5+1 = 11.
void GridModel::Reshape(int cols, int rows, int fixedCols, int fixedRows) {
    beginResetModel();
    std::vector<std::string> cells(static_cast<size_t>(cols) * rows);
    std::vector<QString> shown(cells.size());
    std::vector<uint64_t> marks(cells.size());
    std::vector<uint64_t> selected(cells.size());
    std::vector<uint8_t> tints(cells.size());
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c) {
            cells[static_cast<size_t>(r) * cols + c] = std::move(cells_[Slot(c, r)]);
            shown[static_cast<size_t>(r) * cols + c] = std::move(shown_[Slot(c, r)]);
            marks[static_cast<size_t>(r) * cols + c] = marks_[Slot(c, r)];
            selected[static_cast<size_t>(r) * cols + c] = selected_[Slot(c, r)];
            tints[static_cast<size_t>(r) * cols + c] = tints_[Slot(c, r)];
        }
    cells_ = std::move(cells);
    shown_ = std::move(shown);
    marks_ = std::move(marks);
    selected_ = std::move(selected);
    tints_ = std::move(tints);
    cols_ = cols;
    rows_ = rows;
    fixedCols_ = std::min(fixedCols, 1);
    fixedRows_ = std::min(fixedRows, 1);
    endResetModel();
}

void GridModel::SetCell(int col, int row, const std::string& text, uint64_t marks,
                        uint64_t selected, const QString& shown) {
    QString& cellShown = shown_[Slot(col, row)];
    // QString treats a null and an empty string as equal, yet here null means "show the code page
    // text" and empty means "show nothing", so nullness is compared separately.
    if (cellShown != shown || cellShown.isNull() != shown.isNull()) {
        cellShown = shown;
        ScheduleFlush();
    }
    SetText(Slot(col, row), text, marks, selected);
}

namespace {
// A character's UTF-16 units, just as QString::fromUcs4 writes them.
void AppendUnits(char32_t point, std::u16string& units) {
    if (point < 0x10000) {
        units.push_back(static_cast<char16_t>(point));
    } else {
        // The surrogate pair for a point above 0xFFFF: 0xD7C0 is 0xD800 less 0x40, which takes off
        // the 0x10000 offset after the shift. U+1F600 gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 |
        // 0x200 = 0xDE00.
        units.push_back(static_cast<char16_t>(0xD7C0 + (point >> 10)));
        units.push_back(static_cast<char16_t>(0xDC00 | (point & 0x3FF)));
    }
}
} // namespace

void GridModel::SetCellChars(int col, int row, const std::string& text, uint64_t marks,
                             uint64_t selected, std::u32string_view shown) {
    // Clearing keeps the capacity, so the scratch buffer stops allocating once it has held the
    // longest row.
    units_.clear();
    for (const char32_t point : shown)
        AppendUnits(point, units_);
    QString& cellShown = shown_[Slot(col, row)];
    const QStringView now(units_.data(), static_cast<qsizetype>(units_.size()));
    if (cellShown.isNull() || QStringView(cellShown) != now) {
        // Kept in the cell's own buffer, which is as long as a row's text once a page is drawn.
        cellShown.resize(now.size());
        std::copy(units_.begin(), units_.end(), reinterpret_cast<char16_t*>(cellShown.data()));
        ScheduleFlush();
    }
    SetText(Slot(col, row), text, marks, selected);
}

void GridModel::SetText(size_t slot, const std::string& text, uint64_t marks, uint64_t selected) {
    std::string& cell = cells_[slot];
    uint64_t& cellMarks = marks_[slot];
    uint64_t& cellSelected = selected_[slot];
    if (cell == text && cellMarks == marks && cellSelected == selected)
        return;
    cell = text;
    cellMarks = marks;
    cellSelected = selected;
    ScheduleFlush();
}

// The tint is stored apart from the text: SetCell and SetCellChars leave it as it is.
void GridModel::SetTint(int col, int row, uint8_t tint) {
    uint8_t& cellTint = tints_[Slot(col, row)];
    if (cellTint == tint)
        return;
    cellTint = tint;
    ScheduleFlush();
}

void GridModel::ScheduleFlush() {
    if (flushPending_)
        return;
    flushPending_ = true;
    // Queued on the model itself, so Qt drops the call if the model is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { Flush(); }, Qt::QueuedConnection);
}

void GridModel::Flush() {
    // A direct call may have emitted already; the queued call then finds nothing pending.
    if (!flushPending_)
        return;
    // Cleared before emitting, so that a write made by a listener during the notifications queues
    // a new flush instead of being lost.
    flushPending_ = false;
    if (aroundFlush)
        aroundFlush(true);
    // Changed cells are not tracked, so the whole area is announced; an area without rows or
    // columns has no valid corner indexes to name.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::DisplayRole, Qt::ForegroundRole, MarksRole, SelectedRole});
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    if (aroundFlush)
        aroundFlush(false);
}

// A cell in the fixed row or column gets a negative position and so an invalid index.
QModelIndex GridModel::IndexOf(int col, int row) const {
    return index(row - fixedRows_, col - fixedCols_);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, hence 0 under a valid parent; 10 rows with one fixed give
    // 9.
    return parent.isValid() ? 0 : rows_ - fixedRows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_ - fixedCols_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole) {
        const QString& shown = shown_[Slot(index.column() + fixedCols_, index.row() + fixedRows_)];
        if (shown.isNull())
            return AnsiToQString(Cell(index.column() + fixedCols_, index.row() + fixedRows_));
        if (role != Qt::AccessibleTextRole)
            return shown;
        QString told = shown;
        return told.replace(QChar(ContinuationMark), QStringLiteral(" continues "));
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    // Asked before the marks, so a tinted cell's words win over "changed" for a screen reader.
    if (const uint8_t tint = Tint(index.column() + fixedCols_, index.row() + fixedRows_)) {
        if (role == Qt::BackgroundRole && tintColor)
            return tintColor(tint);
        if (role == Qt::AccessibleDescriptionRole && tintWords)
            return tintWords(tint);
    }
    const uint64_t marks = Marks(index.column() + fixedCols_, index.row() + fixedRows_);
    if (role == Qt::ForegroundRole && marks == AllMarked && markColor)
        return markColor();
    // A wholly marked text gets its colour through ForegroundRole, so this role stays empty for it
    // and the delegate reads 0 bits.
    if (role == MarksRole && marks != AllMarked && marks != 0)
        return QVariant::fromValue<qulonglong>(marks);
    if (role == SelectedRole)
        return QVariant::fromValue<qulonglong>(
            Selected(index.column() + fixedCols_, index.row() + fixedRows_));
    // A mark is told to a screen reader too, for those who cannot tell it by its colour.
    if (role == Qt::AccessibleDescriptionRole && marks == AllMarked)
        return QStringLiteral("changed");
    return {};
}

// A screen reader hears a header's words without the blanks that place it on screen.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    QString text;
    // Section 2 beside one fixed column reads cell (3, 0). Without a fixed row or column, that
    // side's header has no text.
    if (orientation == Qt::Horizontal && fixedRows_ > 0)
        text = AnsiToQString(Cell(section + fixedCols_, 0));
    else if (orientation == Qt::Vertical && fixedCols_ > 0)
        text = AnsiToQString(Cell(0, section + fixedRows_));
    else
        return {};
    return role == Qt::AccessibleTextRole ? text.trimmed() : text;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable_)
        flags |= Qt::ItemIsEditable;
    return flags;
}
