// View > Bookmarks: the main window's bookmarks, one row each (offset, length, name, note); Enter
// or a double click goes to one and selects it, Delete removes it, and a name or a note typed over
// is kept as the user leaves it.
#pragma once

#include "platform/Form.h"

#include <cstdint>
#include <string>
#include <vector>

class TForm1;
class TLabel;
class TStringGrid;

class TBookmarksForm : public TForm {
public:
    explicit TBookmarksForm(TComponent* owner);
    ~TBookmarksForm() override;

    // Components, in declaration order.
    TLabel* Note1;
    TStringGrid* List1;

    // Handlers, in declaration order.
    void List1GetEditText(TObject* Sender, int ACol, int ARow, std::string& Value);
    void List1SelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void List1KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void List1DblClick(TObject* Sender);

    // Makes this the list of editor's View > Bookmarks; editor must outlive the window or be
    // detached first (Attach of another editor).
    void Attach(TForm1& editor);
    void ShowBookmarks();
    // The bookmark each row shows, in order.
    const std::vector<uint64_t>& Rows() const { return ids_; }

private:
    THandlerTable Handlers();
    void BindComponents() override;
    void Refresh();
    void Detach();
    uint64_t IdAt(int row) const;
    void WriteEdit();

    TForm1* editor_ = nullptr;
    bool placed_ = false;
    std::vector<uint64_t> ids_;
    bool writing_ = false;
};
