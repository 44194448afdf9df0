// The main window with the keyboard and mouse driving its grid.
#pragma once

#include "tests/support/EditorFixture.h"

class EditingFixture : public EditorFixture {
protected:
    void SetUp() override;
    // Makes (col, row) current, opens its editor with F2, replaces its text by typing text.
    void TypeInto(int col, int row, const std::string& text);
    // Moves to another cell as a click or an arrow key does.
    void Select(int col, int row);
    void ChooseMode(TDisplayMode mode);
    // Clicks the menu item of that name, as the menu does, and lets the window redraw.
    void Choose(const char* item) const;
    uint8_t Byte(int64_t offset) const;
};
