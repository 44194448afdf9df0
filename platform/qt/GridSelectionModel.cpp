/*
 * Lets a change of the current index reach Qt's selection model only once GridView::AllowMoveTo
 * has accepted it and noted the new cell.
 */
#include "platform/qt/GridSelectionModel.h"

#include "platform/qt/GridView.h"

GridSelectionModel::GridSelectionModel(QAbstractItemModel* model, GridView& grid)
    : QItemSelectionModel(model, &grid), grid_(grid) {}

void GridSelectionModel::setCurrentIndex(const QModelIndex& index,
                                         QItemSelectionModel::SelectionFlags command) {
    if (grid_.AllowMoveTo(index))
        QItemSelectionModel::setCurrentIndex(index, command);
}
