// The main window with both search dialogs attached, driven by the keyboard: Search and Find Bytes
// answered inside their modal showing, F3 and Shift+F3 pressed in the grid.
#pragma once

#include "search/FindBytesForm.h"
#include "search/Form2.h"
#include "tests/support/EditingFixture.h"

#include <memory>
#include <utility>

class FindAgainFixture : public EditingFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Edit > Search, Find clicked once with text.
    void Search(const std::string& text);
    // Edit > Find Bytes, with typed as the pattern and Find Next (or Find Previous) clicked.
    void FindBytes(const std::string& typed, bool forward = true);
    // F3, or Shift+F3, pressed where the focus is.
    void PressF3(bool shift = false);

    int64_t PageStart() const { return form->State().PageStart; }
    std::pair<int, int> Cursor() const;

    std::unique_ptr<TForm2> searchDialog;
    std::unique_ptr<TFindBytesForm> findBytesDialog;
};
