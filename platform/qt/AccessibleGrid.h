// The string grid as a screen reader sees it: a table whose every cell, the fixed ones included,
// is a child, the corner cell too ("Position" over the offsets), each read by its text.
#pragma once

#include <QAccessibleObject>
#include <QAccessibleTableInterface>
#include <QPointer>

#include <map>

class GridView;

// Children are numbered row by row over the whole grid, the fixed row and column included, as
// Qt's item views number them in their accessibility events.
class AccessibleGrid : public QAccessibleObject, public QAccessibleTableInterface {
public:
    explicit AccessibleGrid(GridView& grid);
    ~AccessibleGrid() override;

    bool isValid() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // The table of the data cells; the fixed row and column are its headers.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    GridView* Grid() const;
    // The child for the grid's cell (col, row), fixed cells included.
    QAccessibleInterface* CellInterface(int col, int row) const;

private:
    void Forget();

    QPointer<QObject> grid_;
    mutable std::map<int, QAccessible::Id> children_;
};
