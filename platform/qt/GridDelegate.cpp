#include "platform/qt/GridDelegate.h"

#include "platform/qt/CellGlyphs.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/GridView.h"
#include "platform/qt/MarkColor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextLayout>

GridDelegate::GridDelegate(GridView& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    connect(editor, &QLineEdit::textEdited, &grid_,
            [this](const QString& text) { grid_.TakeEditorText(text); });
    grid_.EditorOpened(editor);
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (!suppressReload)
        grid_.LoadEditor(*static_cast<QLineEdit*>(editor), index);
}

void GridDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
    // Every edit is already in the cell.
}

// The style draws the cell's ground, its selection and focus; the text is drawn here, glyph by
// glyph, so that a character the font cannot show is drawn as a dimmed stand-in (see CellGlyphs).
void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    if (index == grid_.currentIndex())
        cell.state |= QStyle::State_Selected;
    const QWidget* view = cell.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view);
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // A text marked in part shows its marked characters in the mark colour; the current cell
    // keeps the highlight's one colour.
    const bool current = cell.state & QStyle::State_Selected;
    const uint64_t marks = current ? 0 : index.data(GridModel::MarksRole).toULongLong();
    const QString text = index.data(Qt::DisplayRole).toString();
    Marks drawn;
    drawn.bits = marks;
    drawn.color = grid_.MarkColor();
    // A selected byte takes the selection's colours; the current cell keeps the highlight's.
    if (const uint64_t selected = current ? 0 : index.data(GridModel::SelectedRole).toULongLong()) {
        drawn.selectedInk = cell.palette.color(QPalette::Active, QPalette::HighlightedText);
        drawn.selectedGround = ReadableGround(
            cell.palette.color(QPalette::Active, QPalette::Highlight), drawn.selectedInk);
        if (selected == GridModel::AllMarked) {
            painter->fillRect(cell.rect, drawn.selectedGround);
            drawn.bits = 0;
        }
        drawn.selected = selected;
    }
    DrawText(*painter, cell, text, textRect.adjusted(margin, 0, -margin, 0), drawn);
}

namespace {

QColor Halfway(const QColor& from, const QColor& to) {
    return QColor((from.red() + to.red()) / 2, (from.green() + to.green()) / 2,
                  (from.blue() + to.blue()) / 2);
}

} // namespace

// One unwrapped line, cut at the cell's edge; the text colour is the cell's own (a foreground
// that the model sets is honoured), a marked character's the mark colour, and the stand-ins take
// their colour halfway towards the ground.
void GridDelegate::DrawText(QPainter& painter, const QStyleOptionViewItem& cell,
                            const QString& text, const QRect& rect, const Marks& marks) {
    if (text.isEmpty())
        return;
    const CellGlyphs glyphs = GlyphsFor(text, cell.font);
    const bool selected = cell.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    const QColor ink =
        cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor ground =
        cell.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
    QList<QTextLayout::FormatRange> formats;
    for (size_t i = 0; i < glyphs.dimmed.size(); ++i) {
        const bool chosen = i < 64 && (marks.selected >> i) & 1;
        const bool marked = !chosen && i < 64 && (marks.bits >> i) & 1;
        if (!marked && !chosen && !glyphs.dimmed[i])
            continue;
        const QColor colour = chosen ? marks.selectedInk : marked ? marks.color : ink;
        const QColor under = chosen ? marks.selectedGround : ground;
        QTextCharFormat format;
        format.setForeground(glyphs.dimmed[i] ? Halfway(colour, under) : colour);
        if (chosen && marks.selected != GridModel::AllMarked)
            format.setBackground(under);
        formats.append({static_cast<int>(i), 1, format});
    }
    QTextLayout layout(glyphs.text, cell.font, painter.device());
    QTextOption textOption(Qt::AlignLeft);
    textOption.setWrapMode(QTextOption::NoWrap);
    textOption.setTextDirection(cell.direction);
    layout.setTextOption(textOption);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(static_cast<int>(glyphs.text.size()));
    layout.endLayout();
    const QRect box = QStyle::alignedRect(cell.direction, cell.displayAlignment,
                                          line.naturalTextRect().size().toSize(), rect);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(ink);
    layout.draw(&painter, QPointF(box.left(), box.top()));
    painter.restore();
}

bool GridDelegate::FocusLeaves(QObject* editor, QEvent* event) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    QWidget* now = QApplication::focusWidget();
    // A menu or a modal window takes the focus only for a while: the editor stays open.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::MenuBarFocusReason || !now || now->window() != grid_.window() ||
        GridView::IsMenu(now))
        return false;
    // A click inside the grid: the move to another cell closes the editor after OnSelectCell.
    if (grid_.IsInside(now))
        return false;
    grid_.LeaveBeforeClosing();
    return QStyledItemDelegate::eventFilter(editor, event);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        return FocusLeaves(object, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            grid_.FocusNeighbour(key->key() == Qt::Key_Tab);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // OnKeyDown may take Enter (to write the cell back and go on); else the editor stays.
            if (!grid_.KeyTaken(*key))
                static_cast<QLineEdit*>(object)->selectAll();
            return true;
        case Qt::Key_Escape:
            grid_.RevertEdit(); // then Qt closes the editor
            break;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
