// The string grid: cells of 8-bit text, a fixed row and column that stay in place while the grid
// scrolls, designed column widths and row heights, and an in-place editor with the events
// OnGetEditText, OnSelectCell and OnExit.
#pragma once

#include "platform/Control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

using TCellMarks = uint64_t;

class GridView;

// The editing rules the grid keeps:
// 1. The editor opens on the current cell, never on a fixed one: on a printable key or Backspace
//    (its whole text selected, so the key replaces it), on F2 (caret after the text), or on a
//    click on the cell that already is current.
// 2. Whenever the editor is loaded with a cell's text, OnGetEditText runs: when it opens, and
//    whenever the program writes the current cell while the editor is open on it, even with the
//    same text.
// 3. Every change the user makes in the editor is copied into the cell at once; a text that the
//    program puts into the editor is not copied back.
// 4. Before the current cell changes, OnSelectCell runs with the editor still open and the old
//    cell still current; a handler that fails or refuses keeps the grid where it is. Then the
//    grid moves and closes the editor.
// 5. When the focus leaves the grid for another control of the same window, OnExit runs, and the
//    editor closes afterwards. Menus and modal windows do not count.
// OnKeyDown sees the navigation keys (Page Up and Down, Home, End, the arrows, Escape, Insert,
// Delete and Backspace), Enter and Ctrl with a letter (by the capital's code, 'C') before the grid
// acts on them, also those that the open editor passes on; OnMouseWheel sees each whole notch of
// the wheel turned over the grid. A handler takes the key or the turn from the grid.
// OnMouseDown follows a press on the cells once the grid has made the pressed cell current (or
// refused to), OnMouseMove each move while a button is held, OnMouseUp the release; X and Y are
// in the grid's own coordinates, for MouseToCell. OnResize follows every change of the grid's
// size. OnDblClick, when bound, follows a double click on the current cell in place of opening
// its editor.
class TStringGrid : public TControl {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    int ColCount() const;
    int RowCount() const;
    void SetColCount(int cols);
    void SetRowCount(int rows);
    int FixedCols() const;
    int FixedRows() const;

    // col and row must lie inside the grid.
    const std::string& Cell(int col, int row) const;
    // Writes the text with its marks: the marked characters are drawn in the mark colour, a dark
    // red on a light ground, a light red on a dark one. Bit i of marks stands for character i (up
    // to 64), AllMarked for the whole text; 0 marks nothing.
    void SetCell(int col, int row, const std::string& text, TCellMarks marks = 0,
                 TCellMarks selected = 0);
    // Writes text, shown as chars, characters that the code page may lack (a row read in another
    // encoding), with marks as SetCell's; Cell() holds text. A ContinuationMark is drawn as a dim
    // mark and told to a screen reader as "continues".
    void SetCellChars(int col, int row, const std::string& text, const std::u32string& chars,
                      TCellMarks marks = 0, TCellMarks selected = 0);
    static constexpr char32_t ContinuationMark = 0xE000;
    TCellMarks CellMarks(int col, int row) const;
    // The characters drawn as selected (the same bits as the marks), in the system's selection
    // colours made readable.
    TCellMarks CellSelected(int col, int row) const;
    static constexpr TCellMarks AllMarked = ~TCellMarks{0};
    // A cell's ground: 0 the grid's own, or one of Tints theme-aware colours (1 amber, 2 red,
    // 3 green, each light on a light theme and dark on a dark one, the text readable on it),
    // which a screen reader hears in the words given for it.
    static constexpr int Tints = 3;
    void SetCellTint(int col, int row, int tint);
    int CellTint(int col, int row) const;
    void SetTintWords(int tint, const std::string& words);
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
    int Col() const;
    int Row() const;
    // Moves the current cell as the keyboard would; false when OnSelectCell refused.
    bool SelectCell(int col, int row);
    bool EditorOpen() const;
    // Whether the current cell holds text the user typed into its editor: set by each change the
    // user makes there, cleared when the editor is loaded (rule 2), when the program writes the
    // cell, when Escape takes the edit back, and when the current cell moves. It outlasts the
    // editor's closing.
    bool CellEdited() const;
    // What the user last typed into the current cell's editor, character for character (Cell()
    // holds it in the code page, which may lack some of them); meaningful while CellEdited().
    const std::u32string& EditedChars() const;
    // Closes the editor without raising any event; the cell keeps what it shows. The focus stays
    // with the grid.
    void HideEditor();
    // The editor's text, or the current cell's when it is closed.
    std::string EditorText() const;

    // Names the in-place editor for a screen reader by its cell, e.g. "Byte at offset 1F4".
    using TCellNamer = std::function<std::string(int col, int row)>;
    void SetCellNamer(TCellNamer namer);
    // What a screen reader hears before a data cell's text, e.g. its offset "1F4" ("1F4: 41");
    // nothing when not set. While the grid has the focus, a new text or place of the current cell
    // (the page moved under it) is told as a change of its name.
    // separator stands between the place and the text: a table of named values reads better as
    // "uint32 LE, 1179403647".
    void SetCellPlacer(TCellNamer placer, std::string separator = ": ");
    std::string CellPlace(int col, int row) const;
    const std::string& PlaceSeparator() const;

    // A band along the foot of a data cell, or of one character of its text, in one of a few
    // colours that the grid shades to suit its theme: the colour's number (0 to BandColours - 1),
    // NoBand, or BandPerCharacter for a cell whose characters are asked one by one (character
    // 0 on; -1 asks for the cell as a whole).
    using TCellBander = std::function<int(int col, int row, int character)>;
    static constexpr int NoBand = -1;
    static constexpr int BandPerCharacter = -2;
    static constexpr int BandColours = 5;
    void SetCellBander(TCellBander bander);
    int CellBand(int col, int row, int character) const;
    // The bands changed: the cells are drawn again.
    void RedrawBands();

    int FontSize() const;
    void SetFontSize(int points);

    void BindEvent(const std::string& event, const THandler& handler) override;

protected:
    void ApplyColor() override;

private:
    // The view on the screen is platform/'s (platform/qt/GridView.h); it is kept at hand, since a
    // page's drawing writes every cell through it.
    GridView& View() const { return *view_; }
    void PublishGridProperties();

    GridView* view_;
};
