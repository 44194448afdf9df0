/*
 * Asks the grid's AllowMoveTo before each change of the current index; on a refusal the base class
 * is not called, so current cell and selection stay put.
 */
#include "platform/qt/GridSelectionModel.h"

#include "platform/StringGrid.h"

GridSelectionModel::GridSelectionModel(QAbstractItemModel* model, TStringGrid& grid)
    : QItemSelectionModel(model, &grid), grid_(grid) {}

void GridSelectionModel::setCurrentIndex(const QModelIndex& index,
                                         QItemSelectionModel::SelectionFlags command) {
    if (grid_.AllowMoveTo(index))
        QItemSelectionModel::setCurrentIndex(index, command);
}
