// Asks the grid's OnSelectCell before the current cell moves, and refuses the move when it fails.
#pragma once

#include <QItemSelectionModel>

class GridView;

class GridSelectionModel : public QItemSelectionModel {
public:
    GridSelectionModel(QAbstractItemModel* model, GridView& grid);
    void setCurrentIndex(const QModelIndex& index,
                         QItemSelectionModel::SelectionFlags command) override;

private:
    GridView& grid_;
};
