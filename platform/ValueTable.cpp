/*
 * Shows rows through two layers: a model that holds the cells as given, and a sort and filter
 * proxy above it that decides what the table view draws and in which order. Row numbers in the
 * public methods are the proxy's, so RowKey maps them back to the model before it reads a key. New
 * titles or rows go in inside a model reset. A click, Enter and ChooseRow all end in Choose, which
 * hands the key of the row to OnChoose.
 */
#include "platform/ValueTable.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>
#include <QTableView>

// The rows as given; the sort and the filter are the proxy's.
class ValueTableModel : public QAbstractTableModel {
public:
    std::vector<QString> titles;
    std::vector<TTableRow> rows;

    // The change has to run between the two calls: they make the proxy and the view drop the
    // indexes and counts they hold, which would otherwise still describe the old rows.
    template <class Change> void Reset(Change change) {
        beginResetModel();
        change();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        // A valid parent is a cell, and a cell of a flat table has no rows beneath it.
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const TTableRow& row = rows[static_cast<size_t>(index.row())];
        // A row may have fewer cells than there are titles; the rest of it shows blank.
        if (static_cast<size_t>(index.column()) >= row.cells.size())
            return {};
        const TTableCell& cell = row.cells[static_cast<size_t>(index.column())];
        if (role == Qt::DisplayRole)
            return AnsiToQString(cell.text);
        // The value the proxy sorts by. As numbers 9 comes before 10, while as text "10" would
        // come before "9".
        if (role == Qt::UserRole)
            return cell.number ? QVariant(*cell.number) : QVariant(AnsiToQString(cell.text));
        if (role == Qt::TextAlignmentRole && cell.number)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
            static_cast<size_t>(section) < titles.size())
            return titles[static_cast<size_t>(section)];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
};

class TValueTable::Widget : public QTableView {
public:
    Widget(TValueTable& table, ValueTableModel& model)
        : shown(new QSortFilterProxyModel(this)), table_(table) {
        // The model is created with a bare new in the constructor of TValueTable; from here on the
        // widget owns and deletes it.
        model.setParent(this);
        shown->setSourceModel(&model);
        shown->setSortRole(Qt::UserRole);
        shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
        setModel(shown);
        setSortingEnabled(true);
        // Turning sorting on sorts at once by the header's current section. Column -1 undoes that,
        // so rows appear in the order given until a sort is asked for.
        sortByColumn(-1, Qt::AscendingOrder);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        verticalHeader()->hide();
        horizontalHeader()->setStretchLastSection(true);
        connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
            table_.Choose(index.isValid() ? index.row() : -1);
        });
    }

    QSortFilterProxyModel* shown;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().isValid()) {
            table_.Choose(currentIndex().row());
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    TValueTable& table_;
};

TValueTable::TValueTable(TComponent* owner)
    : TControl(owner,
               std::make_unique<Face>(new Widget(*this, *new ValueTableModel()), QPalette::Base)) {
    PublishControlProperties();
    // The model is made while the base class is being initialised, before model_ can be set, so it
    // is fetched back from the proxy.
    model_ = static_cast<ValueTableModel*>(View().shown->sourceModel());
}

TValueTable::~TValueTable() = default;

TValueTable::Widget& TValueTable::View() const {
    return ControlWidgetAs<Widget>(*this);
}

void TValueTable::SetColumns(const std::vector<std::string>& titles) {
    model_->Reset([&] {
        model_->titles.clear();
        for (const std::string& title : titles)
            model_->titles.push_back(AnsiToQString(title));
    });
    // The filter looks at the last column: with three titles that is column 2. With no titles it
    // is -1, which Qt takes as every column.
    View().shown->setFilterKeyColumn(static_cast<int>(titles.size()) - 1);
}

void TValueTable::SetRows(std::vector<TTableRow> rows) {
    model_->Reset([&] { model_->rows = std::move(rows); });
}

void TValueTable::SetFilter(const std::string& text) {
    View().shown->setFilterFixedString(AnsiToQString(text));
}

void TValueTable::SortBy(int column, bool descending) {
    View().sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int TValueTable::RowCount() const {
    return View().shown->rowCount();
}

std::string TValueTable::CellText(int row, int column) const {
    return QStringToAnsi(View().shown->index(row, column).data().toString());
}

// row must be a row shown, from 0 to RowCount() - 1. After a sort or a filter, row 0 on the screen
// may be row 7 of the model, so the index goes through mapToSource first.
int64_t TValueTable::RowKey(int row) const {
    QSortFilterProxyModel& shown = *View().shown;
    const QModelIndex source = shown.mapToSource(shown.index(row, 0));
    return model_->rows[static_cast<size_t>(source.row())].key;
}

void TValueTable::ChooseRow(int row) {
    View().setCurrentIndex(View().shown->index(row, 0));
    // Making a row current does not emit clicked, so OnChoose is told here. A row that is not
    // shown turns into -1, and Choose then does nothing.
    Choose(View().shown->index(row, 0).isValid() ? row : -1);
}

void TValueTable::Choose(int row) {
    if (row < 0 || !OnChoose)
        return;
    // Read before the handler runs, so a handler that replaces the rows does not disturb the key
    // it was given.
    const int64_t key = RowKey(row);
    Application->Dispatch([&] { OnChoose(key); });
}
