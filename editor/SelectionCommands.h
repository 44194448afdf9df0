// Selecting bytes: Shift with the navigation keys, Shift+click and a drag over the byte cells or
// the text column, Select All, and a hit of a search; a command group beside the main window.
#pragma once

#include "editor/ByteSelection.h"
#include "platform/Form.h"

#include <cstdint>
#include <optional>

class TForm1;
struct WindowState;

class SelectionCommands {
public:
    explicit SelectionCommands(TForm1& window) : window_(window) {}

    THandlerTable Handlers();
    // The keys that select take the key from the grid (true); a plain navigation key clears the
    // selection and leaves the key to the grid.
    bool KeyDown(uint16_t key, TShiftState shift);
    // The selected bytes; empty when none are.
    ByteRange Selected() const { return selection_.Range(); }
    bool Any() const { return selection_.Any(); }
    // Selects range and draws the page with it; a search window over the page moves off its rows.
    void ShowSelected(ByteRange range);
    // Selects range without drawing; an empty one selects nothing.
    void Select(ByteRange range) { selection_.Select(range); }
    // Draws the page again with the selection.
    void ShowSelection();
    // The selection follows its bytes through a change of the document, and stays within size.
    void Follow(const DocumentChange& change) { selection_.Follow(change); }
    void KeepWithin(int64_t size) { selection_.KeepWithin(size); }
    // Puts the cell cursor on offset, the page moving by whole rows, through the slider, just far
    // enough to show it.
    void PutCursorOn(int64_t offset);
    // The cursor's byte as it leaves its cell, where a Shift+click selects from.
    void CursorLeaving(int64_t offset) { cursorBefore_ = offset; }

private:
    void SelectAll1Click(TObject* Sender);
    void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GridMouseMove(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ClearSelection();
    void AnnounceSelection();
    std::optional<int64_t> OffsetAt(int X, int Y) const;

    WindowState& State() const;

    TForm1& window_;
    ByteSelection selection_;
    // Where a drag began, while the button is held on the cells.
    std::optional<int64_t> dragAnchor_;
    int64_t cursorBefore_ = 0;
};
