// The grid's in-place editor: a line edit loaded through OnGetEditText whose every user edit goes
// straight into the cell, and which stays open while a menu or a modal window has the focus.
#pragma once

#include "platform/qt/LaidOutTexts.h"

#include <QMargins>
#include <QStyledItemDelegate>

#include <cstdint>
#include <vector>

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
    // While set, every cell is drawn through the style and a layout of its own, as a cell with
    // marks is: what a page drawn from the texts laid out before is compared with.
    static inline bool drawEachCellAnew = false;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool FocusLeaves(QObject* editor, QEvent* event);
    // A cell with no mark, no selection and no focus (most of a page): its text from the texts
    // laid out before, where the style is left to draw its ground otherwise. False where the
    // cell is not such a one.
    bool PaintPlain(QPainter& painter, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    // Where the style puts a cell's text in a cell of size, less the focus frame's margin each
    // side, as insets from the cell's edges: asked of the style once for each size.
    QMargins TextInsets(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Bit i of bits stands for character i of the text, drawn in color.
    struct Marks {
        uint64_t bits = 0;
        QColor color;
        uint64_t selected = 0; // drawn on the selection's ground in its text colour
        QColor selectedInk;
        QColor selectedGround;
    };
    void DrawBands(QPainter& painter, const QStyleOptionViewItem& cell, const QString& text,
                   const QRect& rect, const QModelIndex& index) const;
    static void DrawText(QPainter& painter, const QStyleOptionViewItem& cell, const QString& text,
                         const QRect& rect, const Marks& marks);

    GridView& grid_;
    mutable LaidOutTexts texts_;
    struct Insets {
        QSize size;
        const QStyle* style;
        QMargins insets;
    };
    mutable std::vector<Insets> insets_;
};
