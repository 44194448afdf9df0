// A read-only table of rows under column titles: a click on a title sorts by that column
// (numbers as numbers), a filter keeps the rows whose last column holds its text, and a click on
// a row or Enter on it tells what the row stands for.
#pragma once

#include "platform/Control.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ValueTableModel;

struct TTableCell {
    std::string text;
    // Where the cell sorts as a number; by its text when none.
    std::optional<double> number;
};

struct TTableRow {
    // What the row stands for, told back when it is chosen.
    int64_t key = 0;
    std::vector<TTableCell> cells;
};

class TValueTable : public TControl {
public:
    explicit TValueTable(TComponent* owner);
    ~TValueTable() override;

    void SetColumns(const std::vector<std::string>& titles);
    void SetRows(std::vector<TTableRow> rows);
    // Keeps the rows whose last column holds text, in any case; all of them for none.
    void SetFilter(const std::string& text);
    // Sorts by column, as a click on its title does.
    void SortBy(int column, bool descending);
    // The rows as shown, sorted and filtered.
    int RowCount() const;
    std::string CellText(int row, int column) const;
    int64_t RowKey(int row) const;
    // Makes row the current one, as a click on it does, and tells OnChoose.
    void ChooseRow(int row);

    // A click on a row, or Enter on the current one.
    std::function<void(int64_t key)> OnChoose;

private:
    // The table on the screen, with its sorted and filtered view of the rows, is platform/'s.
    class Widget;
    Widget& View() const;
    // Tells OnChoose of the row shown at row; nothing for none.
    void Choose(int row);

    ValueTableModel* model_;
};
