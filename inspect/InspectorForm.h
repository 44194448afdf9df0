// The data inspector: the bytes at the main window's cursor read as values of every common type,
// one row each, following the cursor; a value typed into its row is written over those bytes.
#pragma once

#include "platform/Form.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TForm1;
class TLabel;
class TStringGrid;
class TTextEncoding;
struct ValueRow;

class TInspectorForm : public TForm {
public:
    explicit TInspectorForm(TComponent* owner);
    ~TInspectorForm() override;

    // Components, in declaration order.
    TLabel* Note1;
    TStringGrid* Values1;

    // Handlers, in declaration order.
    void FormActivate(TObject* Sender);
    void Values1GetEditText(TObject* Sender, int ACol, int ARow, std::string& Value);
    void Values1SelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void Values1KeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // Makes this the inspector of editor's View > Inspector, following its cursor. editor must
    // outlive the window or be detached first (Attach of another editor).
    void Attach(TForm1& editor);
    // Shows the values of the bytes from offset on; none leaves every row blank. A hidden window
    // only keeps the offset, and reads the bytes when it is shown.
    void Follow(std::optional<int64_t> offset);
    // The offset the values are read from.
    std::optional<int64_t> Offset() const { return offset_; }
    // Shows the window and the values at the cursor.
    void ShowInspector();

private:
    THandlerTable Handlers();
    void BindComponents() override;
    void Refresh();
    void ShowNote();
    // Writes the text typed into row's value; false when it was refused (and told).
    bool Write(int row, const std::string& typed);
    const TTextEncoding* Encoding() const;
    bool CharacterRow(const ValueRow& row) const;
    void ShowRowName(int row, const std::string& name);

    TForm1* editor_ = nullptr;
    bool placed_ = false;
    std::optional<int64_t> offset_;
    // Each row's value as last shown, so that only changed cells are drawn again.
    std::vector<std::string> shown_;
    bool writing_ = false;
};
