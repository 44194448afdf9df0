// The grid's in-place editor: a line edit loaded through OnGetEditText whose every user edit goes
// straight into the cell, and which stays open while a menu or a modal window has the focus.
#pragma once

#include <QStyledItemDelegate>

#include <cstdint>

class GridView;

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridView& grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // While set, the view's own reloads of the editor after a change notification are ignored:
    // the grid has already reloaded it when the cell was written.
    bool suppressReload = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool FocusLeaves(QObject* editor, QEvent* event);
    // Bit i of bits stands for character i of the text, drawn in color.
    struct Marks {
        uint64_t bits = 0;
        QColor color;
        uint64_t selected = 0; // drawn on the selection's ground in its text colour
        QColor selectedInk;
        QColor selectedGround;
    };
    static void DrawText(QPainter& painter, const QStyleOptionViewItem& cell, const QString& text,
                         const QRect& rect, const Marks& marks);

    GridView& grid_;
};
