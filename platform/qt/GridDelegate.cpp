#include "platform/qt/GridDelegate.h"

#include "platform/StringGrid.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/MarkedText.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

GridDelegate::GridDelegate(TStringGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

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

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem current(option);
    if (index == grid_.currentIndex())
        current.state |= QStyle::State_Selected;
    // A text marked in part is drawn in runs; the current cell keeps the highlight's one colour.
    const uint32_t marks = index.data(GridModel::MarksRole).toUInt();
    if (marks != 0 && !(current.state & QStyle::State_Selected)) {
        initStyleOption(&current, index);
        PaintMarkedText(*painter, current, marks, grid_.MarkColor());
        return;
    }
    QStyledItemDelegate::paint(painter, current, index);
}

// Control characters are shown by their pictures: a line feed would otherwise break the cell's
// one line and leave only an ellipsis. The cell's text itself keeps the byte.
void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    for (QChar& c : option->text)
        if (c == QChar::LineSeparator) // Qt's stand-in for the line feed
            c = QChar(0x240A);
        else if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
}

bool GridDelegate::FocusLeaves(QObject* editor, QEvent* event) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    QWidget* now = QApplication::focusWidget();
    // A menu or a modal window takes the focus only for a while: the editor stays open.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::MenuBarFocusReason || !now || now->window() != grid_.window() ||
        TStringGrid::IsMenu(now))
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
