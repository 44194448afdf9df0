#include "platform/qt/GridDelegate.h"

#include "platform/qt/CellGlyphs.h"
#include "platform/qt/GridModel.h"
#include "platform/qt/GridView.h"
#include "platform/qt/MarkColor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

GridDelegate::GridDelegate(GridView& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

namespace {

QColor Halfway(const QColor& from, const QColor& to) {
    return QColor((from.red() + to.red()) / 2, (from.green() + to.green()) / 2,
                  (from.blue() + to.blue()) / 2);
}

QPalette::ColorGroup GroupOf(QStyle::State state) {
    if (!(state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
}

} // namespace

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
    if (PaintPlain(*painter, option, index))
        return;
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
    DrawBands(*painter, cell, text, textRect.adjusted(margin, 0, -margin, 0), index);
}

namespace {
// The band colours, a deeper shade on a light ground and a paler one on a dark ground, each
// apart from the text and the mark colour.
QColor BandColour(int band, const QPalette& palette) {
    static constexpr QRgb kOnLight[] = {0xC8A000, 0x2E9E3E, 0x2F6FD6, 0xD03A3A, 0x9A44C8};
    static constexpr QRgb kOnDark[] = {0xF2D04B, 0x6FDB7E, 0x7FAEFF, 0xFF7F7F, 0xD49BFF};
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    return QColor(dark ? kOnDark[band] : kOnLight[band]);
}
} // namespace

// Bookmarked bytes: a band along the foot of the cell, or under each banded character.
void GridDelegate::DrawBands(QPainter& painter, const QStyleOptionViewItem& cell,
                             const QString& text, const QRect& rect,
                             const QModelIndex& index) const {
    const int col = index.column() + grid_.FixedCols();
    const int row = index.row() + grid_.FixedRows();
    const int whole = grid_.CellBand(col, row, -1);
    if (whole == TStringGrid::NoBand)
        return;
    const int height = std::max(2, cell.rect.height() / 7);
    const auto draw = [&](int band, int left, int right) {
        if (band >= 0 && band < TStringGrid::BandColours)
            painter.fillRect(QRect(left, cell.rect.bottom() - height + 1, right - left, height),
                             BandColour(band, cell.palette));
    };
    if (whole != TStringGrid::BandPerCharacter) {
        draw(whole, cell.rect.left(), cell.rect.right() + 1);
        return;
    }
    const QFontMetrics metrics(cell.font);
    int x = rect.left();
    for (int i = 0; i < text.size(); ++i) {
        const int next = x + metrics.horizontalAdvance(text.at(i));
        draw(grid_.CellBand(col, row, i), x, next);
        x = next;
    }
}

// One unwrapped line, cut at the cell's edge; the text colour is the cell's own (a foreground
// that the model sets is honoured), a marked character's the mark colour, and the stand-ins take
// their colour halfway towards the ground.
void GridDelegate::DrawText(QPainter& painter, const QStyleOptionViewItem& cell,
                            const QString& text, const QRect& rect, const Marks& marks) {
    if (text.isEmpty())
        return;
    const CellGlyphs glyphs = GlyphsFor(text, cell.font);
    const bool selected = cell.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = GroupOf(cell.state);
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

QMargins GridDelegate::TextInsets(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QWidget* view = option.widget;
    const QStyle* style = view ? view->style() : QApplication::style();
    for (const Insets& known : insets_)
        if (known.size == option.rect.size() && known.style == style)
            return known.insets;
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, view)
                           .adjusted(margin, 0, -margin, 0);
    const QRect& rect = option.rect;
    const QMargins insets(text.left() - rect.left(), text.top() - rect.top(),
                          rect.right() - text.right(), rect.bottom() - text.bottom());
    constexpr size_t kSizes = 16; // a grid's cells come in two or three sizes
    if (insets_.size() >= kSizes)
        insets_.clear();
    insets_.push_back({rect.size(), style, insets});
    return insets;
}

bool GridDelegate::PaintPlain(QPainter& painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // What the style would draw of a cell beyond its text, and what the delegate marks.
    constexpr auto kDrawn =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    if (drawEachCellAnew || option.state & kDrawn || !(option.state & QStyle::State_Enabled) ||
        option.backgroundBrush.style() != Qt::NoBrush ||
        option.features & QStyleOptionViewItem::Alternate || index == grid_.currentIndex())
        return false;
    const auto& model = static_cast<const GridModel&>(*index.model());
    const int col = index.column() + model.FixedCols();
    const int row = index.row() + model.FixedRows();
    // A bookmarked cell has its band drawn the long way.
    if (model.Marks(col, row) != 0 || model.Selected(col, row) != 0 ||
        index.data(Qt::BackgroundRole).isValid() ||
        grid_.CellBand(col, row, -1) != TStringGrid::NoBand)
        return false;
    const QString& shown = model.Shown(col, row);
    QPaintDevice* device = painter.device();
    const LaidOutText& text =
        shown.isNull() ? texts_.Of(model.Cell(col, row), option.font, option.direction, device)
                       : texts_.Of(shown, option.font, option.direction, device);
    if (text.runs.empty())
        return true;
    const QRect rect = option.rect.marginsRemoved(TextInsets(option, index));
    const QRect box = QStyle::alignedRect(option.direction, Qt::AlignLeft | Qt::AlignVCenter,
                                          text.natural.toSize(), rect);
    const QPalette::ColorGroup group = GroupOf(option.state);
    const QColor ink = option.palette.color(group, QPalette::Text);
    const QColor ground = option.palette.color(group, QPalette::Base);
    const QColor dim = Halfway(ink, ground);
    // Where the view's ground beneath the cell is the cell's own, a copy of the text drawn on it
    // once is the same to the pixel.
    const QWidget* viewport = grid_.viewport();
    const QBrush& beneath = viewport->palette().brush(viewport->backgroundRole());
    if (viewport->autoFillBackground() && beneath.style() == Qt::SolidPattern &&
        beneath.color() == ground &&
        texts_.DrawStamp(text, painter, box.topLeft(), ink, dim, ground, rect))
        return true;
    text.Draw(painter, QPointF(box.left(), box.top()), ink, dim, rect);
    return true;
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
