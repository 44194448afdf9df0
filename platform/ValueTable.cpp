#include "platform/ValueTable.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

// The rows as given; the sort and the filter are the proxy's.
class ValueTableModel : public QAbstractTableModel {
public:
    std::vector<QString> titles;
    std::vector<TTableRow> rows;

    template <class Change> void Reset(Change change) {
        beginResetModel();
        change();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const TTableRow& row = rows[static_cast<size_t>(index.row())];
        if (static_cast<size_t>(index.column()) >= row.cells.size())
            return {};
        const TTableCell& cell = row.cells[static_cast<size_t>(index.column())];
        if (role == Qt::DisplayRole)
            return AnsiToQString(cell.text);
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

TValueTable::TValueTable(TComponent* owner)
    : QTableView(), TControl(owner, *this, QPalette::Base), model_(new ValueTableModel()),
      shown_(new QSortFilterProxyModel(this)) {
    PublishControlProperties();
    model_->setParent(this);
    shown_->setSourceModel(model_);
    shown_->setSortRole(Qt::UserRole);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    setModel(shown_);
    setSortingEnabled(true);
    sortByColumn(-1, Qt::AscendingOrder);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) { Choose(index); });
}

TValueTable::~TValueTable() = default;

void TValueTable::SetColumns(const std::vector<std::string>& titles) {
    model_->Reset([&] {
        model_->titles.clear();
        for (const std::string& title : titles)
            model_->titles.push_back(AnsiToQString(title));
    });
    shown_->setFilterKeyColumn(static_cast<int>(titles.size()) - 1);
}

void TValueTable::SetRows(std::vector<TTableRow> rows) {
    model_->Reset([&] { model_->rows = std::move(rows); });
}

void TValueTable::SetFilter(const std::string& text) {
    shown_->setFilterFixedString(AnsiToQString(text));
}

void TValueTable::SortBy(int column, bool descending) {
    sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int TValueTable::RowCount() const {
    return shown_->rowCount();
}

std::string TValueTable::CellText(int row, int column) const {
    return QStringToAnsi(shown_->index(row, column).data().toString());
}

int64_t TValueTable::RowKey(int row) const {
    const QModelIndex source = shown_->mapToSource(shown_->index(row, 0));
    return model_->rows[static_cast<size_t>(source.row())].key;
}

void TValueTable::ChooseRow(int row) {
    const QModelIndex index = shown_->index(row, 0);
    setCurrentIndex(index);
    Choose(index);
}

void TValueTable::Choose(const QModelIndex& index) {
    if (!index.isValid() || !OnChoose)
        return;
    const int64_t key = RowKey(index.row());
    Application->Dispatch([&] { OnChoose(key); });
}

void TValueTable::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        Choose(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}
