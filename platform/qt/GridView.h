// The string grid on the screen: a table view of the grid's cells, which keeps the editing rules
// of TStringGrid (platform/StringGrid.h) and raises the control's events.
#pragma once

#include "platform/StringGrid.h"
#include "platform/qt/ControlWidget.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <cstdint>

class GridDelegate;
class GridModel;

class GridView : public QTableView {
public:
    explicit GridView(TStringGrid& control);
    ~GridView() override;

    int ColCount() const;
    int RowCount() const;
    void SetColCount(int cols);
    void SetRowCount(int rows);
    int FixedCols() const;
    int FixedRows() const;

    // col and row must lie inside the grid.
    const std::string& Cell(int col, int row) const;
    // Writes the text with its marks: the marked characters are drawn in MarkColor. Bit i of
    // marks stands for character i (up to 64), AllMarked for the whole text; 0 marks nothing.
    void SetCell(int col, int row, const std::string& text, TCellMarks marks = 0,
                 TCellMarks selected = 0);
    // Writes text, shown as chars, characters that the code page may lack (a row read in another
    // encoding), with marks as SetCell's; Cell() holds text. A ContinuationMark is drawn as a dim
    // mark and told to a screen reader as "continues".
    void SetCellChars(int col, int row, const std::string& text, const std::u32string& chars,
                      TCellMarks marks = 0, TCellMarks selected = 0);
    TCellMarks CellMarks(int col, int row) const;
    // The characters drawn as selected (the same bits as the marks), in the system's selection
    // colours made readable.
    TCellMarks CellSelected(int col, int row) const;
    // A dark red on a light ground, a light red on a dark one.
    QColor MarkColor() const;
    // A cell's ground (see TStringGrid::SetCellTint) and the words a screen reader hears for it.
    void SetCellTint(int col, int row, int tint);
    int CellTint(int col, int row) const;
    void SetTintWords(int tint, const std::string& words);
    QColor TintColor(int tint) const;
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int height);

    // The cell under the point X, Y of the grid; false outside every cell, the fixed ones
    // included, which give col or row 0.
    bool MouseToCell(int X, int Y, int& col, int& row) const;
    // Which character of the cell's text lies under X (0 before the first, the text's length
    // past the last).
    int CharAt(int col, int row, int X) const;
    // The grid's height in its own coordinates, for a drag past its edges.
    int ClientHeight() const;
    // The room inside the grid's frame that its cells, fixed ones and grid lines included, may
    // take without a scroll bar.
    int CellsWidth() const;
    int CellsHeight() const;
    // The screen's lines that rows first to last (of the cells' rows) take, top to bottom (not
    // included).
    std::pair<int, int> RowsOnScreen(int first, int last) const;

    // The current cell.
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Moves the current cell as the keyboard would; false when OnSelectCell refused.
    bool SelectCell(int col, int row);
    bool EditorOpen() const { return editor_ != nullptr; }
    // The in-place editor while it is open; null while it is closed.
    QLineEdit* OpenEditor() const { return editor_; }
    // Whether the current cell holds text the user typed into its editor: set by each change the
    // user makes there, cleared when the editor is loaded (rule 2), when the program writes the
    // cell, when Escape takes the edit back, and when the current cell moves. It outlasts the
    // editor's closing.
    bool CellEdited() const { return cellEdited_; }
    // What the user last typed into the current cell's editor, character for character (Cell()
    // holds it in the code page, which may lack some of them); meaningful while CellEdited().
    const std::u32string& EditedChars() const { return editedChars_; }
    // Closes the editor without raising any event; the cell keeps what it shows. The focus stays
    // with the grid.
    void HideEditor();
    // The editor's text, or the current cell's when it is closed.
    std::string EditorText() const;

    // Names the in-place editor for a screen reader by its cell, e.g. "Byte at offset 1F4".
    using TCellNamer = TStringGrid::TCellNamer;
    void SetCellNamer(TCellNamer namer) { cellNamer_ = std::move(namer); }
    // What a screen reader hears before a data cell's text, e.g. its offset "1F4" ("1F4: 41");
    // nothing when not set. While the grid has the focus, a new text or place of the current cell
    // (the page moved under it) is told as a change of its name.
    // separator stands between the place and the text: a table of named values reads better as
    // "uint32 LE, 1179403647".
    void SetCellPlacer(TCellNamer placer, std::string separator = ": ") {
        cellPlacer_ = std::move(placer);
        placeSeparator_ = std::move(separator);
    }
    std::string CellPlace(int col, int row) const;
    const std::string& PlaceSeparator() const { return placeSeparator_; }

    // The bands along the cells' foot (see TStringGrid::SetCellBander).
    using TCellBander = TStringGrid::TCellBander;
    void SetCellBander(TCellBander bander) { cellBander_ = std::move(bander); }
    int CellBand(int col, int row, int character) const {
        return cellBander_ ? cellBander_(col, row, character) : TStringGrid::NoBand;
    }
    void RedrawBands();

    int FontSize() const;
    void SetFontSize(int points);

    // What the control's description sets and the events it raises.
    void Reshape(int cols, int rows, int fixedCols, int fixedRows);
    void SetOptions(const TPropValue& options);
    void ApplyFixedColor();
    // Menus take the focus only for a while: they do not count as leaving the grid.
    static bool IsMenu(const QWidget* widget);

    TStringGrid& control_;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    QColor fixedColor_;
    TNotifyEvent onExit_;
    TNotifyEvent onResize_;
    TGetEditEvent onGetEditText_;
    TSelectCellEvent onSelectCell_;
    TKeyEvent onKeyDown_;
    TMouseWheelEvent onMouseWheel_;
    TMouseEvent onMouseDown_;
    TNotifyEvent onDblClick_;
    TMouseEvent onMouseMove_;
    TMouseEvent onMouseUp_;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The hooks that only the delegate and the selection model call, for the rules above.
    friend class GridDelegate;
    friend class GridSelectionModel;
    bool AllowMoveTo(const QModelIndex& index);
    void LoadEditor(QLineEdit& editor, const QModelIndex& index);
    void EditorOpened(QLineEdit* editor);
    void TellCurrentCellChange();
    void TakeEditorText(const QString& text);
    // Escape: the cell gets back the text its editor was loaded with.
    void RevertEdit();
    bool IsInside(const QWidget* widget) const;
    void LeaveBeforeClosing();
    void FocusNeighbour(bool forward);

    void OnFocusChanged(QWidget* old, QWidget* now);
    void RaiseExit();
    void ReloadEditor();
    // OnKeyDown for the key of event; true when a handler took it.
    bool KeyTaken(const QKeyEvent& event);

    GridModel* model_;
    GridDelegate* delegate_;
    QPointer<QLineEdit> editor_;
    int col_ = 1;
    int row_ = 1;
    bool closingEditor_ = false;
    bool exitRaised_ = false;
    bool copyingEdit_ = false;
    bool cellEdited_ = false;
    int wheelRest_ = 0; // the part of a notch turned so far
    std::string loadedText_;
    std::u32string editedChars_;
    QMetaObject::Connection focusConnection_;
    TCellNamer cellNamer_;
    TCellNamer cellPlacer_;
    TCellBander cellBander_;
    std::string tintWords_[TStringGrid::Tints + 1];
    std::string placeSeparator_ = ": ";
    // The current cell's name as last told, to notice a change of it under the cell cursor.
    QString toldName_;
    int toldCol_ = -1;
    int toldRow_ = -1;
    void RaiseMouse(const TMouseEvent& handler, const QMouseEvent& event);
    void TellSelectionChange();
    bool selectionChanged_ = false;
};

inline GridView& GridViewOf(const TStringGrid& grid) {
    return ControlWidgetAs<GridView>(grid);
}
