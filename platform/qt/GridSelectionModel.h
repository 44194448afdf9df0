// Asks the grid's OnSelectCell before the current cell moves, and refuses the move when it fails.
#pragma once

#include <QItemSelectionModel>

class TStringGrid;

class GridSelectionModel : public QItemSelectionModel {
public:
    GridSelectionModel(QAbstractItemModel* model, TStringGrid& grid);
    void setCurrentIndex(const QModelIndex& index,
                         QItemSelectionModel::SelectionFlags command) override;

private:
    TStringGrid& grid_;
};
