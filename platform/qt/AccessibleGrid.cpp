/*
 * Presents a grid to screen readers as a table whose children are its cells, row by row, headers
 * included. Two numberings meet here: the grid's own, which counts the fixed row and column and
 * serves child and CellInterface, and the model's, which starts at the first data cell and serves
 * the table interface. Cell objects are made on demand, registered with Qt and remembered by index
 * in children_ until Forget deletes them. A cell stores just its place and asks the grid for the
 * rest at each query.
 */
#include "platform/qt/AccessibleGrid.h"

#include "platform/qt/CodePage.h"
#include "platform/qt/GridView.h"

#include <QAbstractButton>
#include <QAccessibleTableCellInterface>
#include <QHeaderView>

namespace {

// One cell of the grid in its own numbering: the fixed row is a row of column headers (the corner
// included), the fixed column one of row headers.
class AccessibleGridCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    AccessibleGridCell(const AccessibleGrid& table, int col, int row)
        : table_(table), col_(col), row_(row) {}

    // With one fixed column and one fixed row, cell (2, 3) is data, while (0, 3) is a row header
    // and (2, 0) a column header.
    bool IsData() const { return col_ >= Fixed().x() && row_ >= Fixed().y(); }
    int Col() const { return col_; }
    int Row() const { return row_; }

    // A cell may be asked about after the grid is gone or has shrunk; it then reports itself
    // invalid.
    bool isValid() const override {
        const GridView* grid = table_.Grid();
        return grid && col_ < grid->ColCount() && row_ < grid->RowCount();
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(table_.Grid());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override {
        // The row is tested before the column, which is what makes the corner a column header.
        if (row_ < Fixed().y())
            return QAccessible::ColumnHeader;
        return col_ < Fixed().x() ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override;
    QRect rect() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Headers do not offer the cell interface, because they have no place in the model's
        // numbering: in grid column 0, with one fixed column, columnIndex() would be -1.
        return type == QAccessible::TableCellInterface && IsData()
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        const GridView* grid = table_.Grid();
        return grid && IsData() && grid->CellSelected(col_, row_) != 0;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        return {table_.CellInterface(col_, 0)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        return {table_.CellInterface(0, row_)};
    }
    // From the grid's numbering to the model's: with one fixed column, grid column 3 is model
    // column 2.
    int columnIndex() const override { return col_ - Fixed().x(); }
    int rowIndex() const override { return row_ - Fixed().y(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // The number of fixed columns as x and of fixed rows as y; both 0 once the grid is gone.
    QPoint Fixed() const {
        const GridView* grid = table_.Grid();
        return grid ? QPoint(grid->FixedCols(), grid->FixedRows()) : QPoint();
    }

    // A plain reference, which holds because the table's destructor deletes its registered cells
    // through Forget.
    const AccessibleGrid& table_;
    int col_;
    int row_;
};

QAccessible::State AccessibleGridCell::state() const {
    QAccessible::State state;
    const GridView* grid = table_.Grid();
    if (!grid)
        return state;
    // A cell scrolled out of the grid lies outside its rectangle on the screen. An empty rectangle
    // intersects nothing, so a corner without a button counts as invisible too.
    if (!QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()).intersects(rect()))
        state.invisible = true;
    if (IsData()) {
        state.focusable = true;
        state.editable = grid->model()->flags(grid->model()->index(rowIndex(), columnIndex())) &
                         Qt::ItemIsEditable;
        state.focused = grid->Col() == col_ && grid->Row() == row_;
        state.selectable = true;
        state.selected = isSelected();
    }
    return state;
}

QRect AccessibleGridCell::rect() const {
    const GridView* grid = table_.Grid();
    if (!grid)
        return {};
    const QHeaderView* top = grid->horizontalHeader();
    const QHeaderView* left = grid->verticalHeader();
    if (IsData()) {
        // visualRect answers in the viewport's coordinates, so the viewport's origin is added and
        // not the grid's, which lies above and to the left of it by the headers.
        const QRect cell = grid->visualRect(grid->model()->index(rowIndex(), columnIndex()));
        return cell.translated(grid->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    if (row_ < Fixed().y() && col_ < Fixed().x()) {
        // QTableView makes the corner button itself and has no accessor for it, so it is looked up
        // by type.
        const auto* corner = grid->findChild<QAbstractButton*>();
        return corner ? QRect(corner->mapToGlobal(QPoint(0, 0)), corner->size()) : QRect();
    }
    // The header gives section positions with the scrolling already taken into account, so only
    // the mapping to the screen is left to do.
    if (row_ < Fixed().y())
        return QRect(top->mapToGlobal(QPoint(top->sectionViewportPosition(columnIndex()), 0)),
                     QSize(top->sectionSize(columnIndex()), top->height()));
    return QRect(left->mapToGlobal(QPoint(0, left->sectionViewportPosition(rowIndex()))),
                 QSize(left->width(), left->sectionSize(rowIndex())));
}

// A cell reads as its place and its text ("1F4: 41"), the byte's own character in Char view; a
// header reads without the blanks that place it on screen. A data cell's description is what its
// marks or its tint tell ("changed", "only in b.bin").
QString AccessibleGridCell::text(QAccessible::Text t) const {
    const GridView* grid = table_.Grid();
    if (!grid || (t != QAccessible::Name && t != QAccessible::Description))
        return {};
    QAbstractItemModel* model = grid->model();
    if (t == QAccessible::Description)
        return IsData() ? model
                              ->data(model->index(rowIndex(), columnIndex()),
                                     Qt::AccessibleDescriptionRole)
                              .toString()
                        : QString();
    if (IsData()) {
        QString text =
            model->data(model->index(rowIndex(), columnIndex()), Qt::AccessibleTextRole).toString();
        const QString place = AnsiToQString(grid->CellPlace(col_, row_));
        if (place.isEmpty())
            return text;
        // The separator goes in only between two parts that are both there: an empty cell reads as
        // its place alone, and a cell without a place as its text alone.
        return text.isEmpty() ? place : place + AnsiToQString(grid->PlaceSeparator()) + text;
    }
    // Data cells have returned above, so a row past the fixed ones means a row header here. What
    // passes both tests is the corner, which the model has no header for and the grid's own cell
    // text supplies.
    if (row_ >= Fixed().y())
        return model->headerData(rowIndex(), Qt::Vertical, Qt::AccessibleTextRole).toString();
    if (col_ >= Fixed().x())
        return model->headerData(columnIndex(), Qt::Horizontal, Qt::AccessibleTextRole).toString();
    return AnsiToQString(grid->Cell(0, 0)).trimmed();
}

} // namespace

AccessibleGrid::AccessibleGrid(GridView& grid)
    : QAccessibleObject(&grid), grid_(static_cast<QTableView*>(&grid)) {}

AccessibleGrid::~AccessibleGrid() {
    Forget();
}

void AccessibleGrid::Forget() {
    // This deletes the cell objects as well as their ids, so pointers that child() handed out
    // earlier are dead afterwards.
    for (const auto& [index, id] : children_)
        QAccessible::deleteAccessibleInterface(id);
    children_.clear();
}

// Null once the pointer is empty or the object is no longer a table view, so callers test the
// result. The static_cast relies on the constructor having taken a GridView.
GridView* AccessibleGrid::Grid() const {
    return static_cast<GridView*>(qobject_cast<QTableView*>(grid_.data()));
}

bool AccessibleGrid::isValid() const {
    return grid_ != nullptr;
}

QAccessibleInterface* AccessibleGrid::parent() const {
    return Grid() ? QAccessible::queryAccessibleInterface(Grid()->parentWidget()) : nullptr;
}

int AccessibleGrid::childCount() const {
    // Headers count here, while columnCount and rowCount leave them out.
    return Grid() ? Grid()->ColCount() * Grid()->RowCount() : 0;
}

QAccessibleInterface* AccessibleGrid::child(int index) const {
    // childCount() is 0 without a grid or without columns, so this test also guards the use of
    // Grid() and the division below.
    if (index < 0 || index >= childCount())
        return nullptr;
    // The same index keeps giving the same object, which indexOfChild needs in order to recognise
    // it.
    if (const auto found = children_.find(index); found != children_.end())
        return QAccessible::accessibleInterface(found->second);
    const int cols = Grid()->ColCount();
    // In a grid of 18 columns, index 40 is column 4 of row 2.
    auto* cell = new AccessibleGridCell(*this, index % cols, index / cols);
    // Registering hands the object to Qt, which finds and deletes it by this id.
    children_[index] = QAccessible::registerAccessibleInterface(cell);
    return cell;
}

// Takes the grid's numbering and reverses the split in child: column 4 of row 2 in 18 columns is
// index 40. col must be below ColCount(), as child checks only the combined index.
QAccessibleInterface* AccessibleGrid::CellInterface(int col, int row) const {
    return Grid() ? child(row * Grid()->ColCount() + col) : nullptr;
}

int AccessibleGrid::indexOfChild(const QAccessibleInterface* child) const {
    // Searches just the cells made so far; a cell that child() never handed out cannot be asked
    // about.
    for (const auto& [index, id] : children_)
        if (QAccessible::accessibleInterface(id) == child)
            return index;
    return -1;
}

QAccessibleInterface* AccessibleGrid::childAt(int x, int y) const {
    // Makes and registers the cells it passes on the way. The lowest index wins, so a column
    // header is found before a data cell that is partly scrolled under it.
    for (int index = 0; index < childCount(); ++index)
        if (QAccessibleInterface* cell = child(index); cell->rect().contains(x, y))
            return cell;
    return nullptr;
}

QString AccessibleGrid::text(QAccessible::Text t) const {
    if (!Grid())
        return {};
    return t == QAccessible::Description ? Grid()->accessibleDescription()
                                         : Grid()->accessibleName();
}

QRect AccessibleGrid::rect() const {
    const GridView* grid = Grid();
    return grid && grid->isVisible() ? QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size())
                                     : QRect();
}

QAccessible::State AccessibleGrid::state() const {
    QAccessible::State state;
    if (const GridView* grid = Grid()) {
        state.focusable = true;
        state.focused = grid->hasFocus();
    }
    return state;
}

void* AccessibleGrid::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                               : nullptr;
}

// row and column come in the model's numbering: with one fixed row and one fixed column, cellAt(0,
// 0) is grid cell (1, 1).
QAccessibleInterface* AccessibleGrid::cellAt(int row, int column) const {
    return Grid() ? CellInterface(column + Grid()->FixedCols(), row + Grid()->FixedRows())
                  : nullptr;
}

int AccessibleGrid::columnCount() const {
    return Grid() ? Grid()->model()->columnCount() : 0;
}

int AccessibleGrid::rowCount() const {
    return Grid() ? Grid()->model()->rowCount() : 0;
}

QString AccessibleGrid::columnDescription(int column) const {
    return Grid() ? Grid()
                        ->model()
                        ->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole)
                        .toString()
                  : QString();
}

QString AccessibleGrid::rowDescription(int row) const {
    return Grid()
               ? Grid()->model()->headerData(row, Qt::Vertical, Qt::AccessibleTextRole).toString()
               : QString();
}

// The grid's shape changes only when it is reshaped, which resets the model.
void AccessibleGrid::modelChange(QAccessibleTableModelChangeEvent* event) {
    // Changed data leaves the cells usable, since they hold no text. Any other change may alter
    // the number of columns, after which a remembered index would stand for a different place.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        Forget();
}

// The cells that show selected bytes, the text column's where any of its characters is.
QList<QAccessibleInterface*> AccessibleGrid::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    const GridView* grid = Grid();
    if (!grid)
        return cells;
    // Starts past the fixed rows and columns, so headers are not reported, and makes interfaces
    // only for the cells that are selected.
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        for (int col = grid->FixedCols(); col < grid->ColCount(); ++col)
            if (grid->CellSelected(col, row) != 0)
                cells.append(CellInterface(col, row));
    return cells;
}

int AccessibleGrid::selectedCellCount() const {
    // Counted from the list itself, so the two agree, at the cost of making the interfaces of the
    // selected cells.
    return static_cast<int>(selectedCells().size());
}
