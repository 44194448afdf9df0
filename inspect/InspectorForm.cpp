#include "inspect/InspectorForm.h"

#include "document/ByteSource.h"
#include "document/Document.h"
#include "editor/ByteValues.h"
#include "editor/EncodingCommands.h"
#include "editor/Form1.h"
#include "editor/SideWindowCommands.h"
#include "platform/AnsiText.h"
#include "platform/Keys.h"
#include "platform/Label.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"
#include "platform/TextEncoding.h"

#include <array>

namespace {
constexpr int ValueCol = 1;

// A character that the window's code page cannot show is told by its code point alone.
std::string Shown(const ValueRow& row, const std::string& text) {
    if (row.type != ValueType::Utf8)
        return text;
    if (std::optional<std::string> ansi = AnsiFromUtf8(text))
        return *ansi;
    return text.substr(text.rfind(' ') + 1);
}
// The character that bytes begin with in encoding, in the UTF-8 row's form ("\xE9 U+00E9").
std::string EncodedValue(const ValueRow& utf8, std::span<const uint8_t> bytes,
                         const TTextEncoding& encoding) {
    if (bytes.empty())
        return {};
    std::vector<TReadByte> read;
    encoding.Read(bytes, read);
    if (read[0].role != TByteRole::Begins)
        return "invalid";
    static const TTextEncoding kUtf8("UTF-8");
    return ValueText(utf8, kUtf8.Encode(std::u32string(1, read[0].character)).bytes);
}

// A typed character, as the UTF-8 row takes it, written in encoding.
ValueParse ParseEncoded(const ValueRow& utf8, const std::string& typed,
                        const TTextEncoding& encoding, const std::string& caption) {
    ValueParse parse = ParseValue(utf8, Utf8FromAnsi(typed));
    if (!parse.bytes)
        return {std::nullopt, caption + " takes one character, or its code point as U+0000 to "
                                        "U+10FFFF (no surrogates)"};
    const char32_t character = DecodeUtf8(*parse.bytes)->codePoint;
    TEncodedText encoded = encoding.Encode(std::u32string(1, character));
    if (encoded.lacking)
        return {std::nullopt, caption + " cannot write " + NamedCharacter(character)};
    return {std::move(encoded.bytes), {}};
}
} // namespace

TInspectorForm::TInspectorForm(TComponent* owner) : TForm(owner) {
    LoadDescription(":/forms/InspectorForm.json", Handlers());
    Values1->SetCell(0, 0, "Type");
    Values1->SetCell(ValueCol, 0, "Value");
    const auto rows = ValueRows();
    shown_.assign(rows.size(), std::string());
    for (size_t i = 0; i < rows.size(); ++i)
        Values1->SetCell(0, static_cast<int>(i) + 1, rows[i].name);
    // A screen reader reads each value with its type, row by row: "uint32 LE, 1179403647".
    // The names as shown: the character row's follows the text encoding.
    Values1->SetCellPlacer(
        [this](int, int row) {
            return row >= 1 && row <= static_cast<int>(ValueRows().size()) ? Values1->Cell(0, row)
                                                                           : std::string();
        },
        ", ");
    Values1->SetCellNamer([this](int, int row) {
        return row >= 1 && row <= static_cast<int>(ValueRows().size())
                   ? "Value as " + Values1->Cell(0, row)
                   : std::string();
    });
}

TInspectorForm::~TInspectorForm() {
    if (editor_)
        editor_->SideWindows().SetInspector(nullptr, nullptr);
}

THandlerTable TInspectorForm::Handlers() {
    using namespace std::placeholders;
    return {
        {"FormActivate", TNotifyEvent(std::bind(&TInspectorForm::FormActivate, this, _1))},
        {"Values1GetEditText",
         TGetEditEvent(std::bind(&TInspectorForm::Values1GetEditText, this, _1, _2, _3, _4))},
        {"Values1SelectCell",
         TSelectCellEvent(std::bind(&TInspectorForm::Values1SelectCell, this, _1, _2, _3, _4))},
        {"Values1KeyDown", TKeyEvent(std::bind(&TInspectorForm::Values1KeyDown, this, _1, _2, _3))},
    };
}

void TInspectorForm::BindComponents() {
    BindField(Note1, "Note1");
    BindField(Values1, "Values1");
}

void TInspectorForm::Attach(TForm1& editor) {
    if (editor_)
        editor_->SideWindows().SetInspector(nullptr, nullptr);
    editor_ = &editor;
    editor.SideWindows().SetInspector([this] { ShowInspector(); },
                                      [this](std::optional<int64_t> offset) { Follow(offset); });
}

// The first time it shows beside the main window, never over it where the screen has room.
void TInspectorForm::ShowInspector() {
    if (!placed_ && editor_) {
        placed_ = true;
        PlaceBeside(*editor_);
    }
    Show();
    Refresh();
}

void TInspectorForm::Follow(std::optional<int64_t> offset) {
    offset_ = offset;
    if (Showing())
        Refresh();
}

// The insert mode may have changed while another window was active.
void TInspectorForm::FormActivate(TObject*) {
    Refresh();
}

void TInspectorForm::ShowNote() {
    Note1->SetCaption(editor_ && editor_->InsertMode()
                          ? "Insert mode, but edits here overwrite the bytes at the cursor"
                          : "Type a value and press Enter to write it at the cursor");
}

void TInspectorForm::Refresh() {
    ShowNote();
    std::array<uint8_t, MaxValueWidth> bytes{};
    size_t count = 0;
    try {
        if (editor_ && offset_)
            count = editor_->State().FileImage().Doc().Read(*offset_, bytes);
    } catch (const SourceReadError&) {
        count = 0; // bytes that cannot be read have no values; the page says why
    }
    const auto rows = ValueRows();
    const std::span<const uint8_t> read(bytes.data(), count);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        // A value being typed stays as it is typed.
        if (Values1->EditorOpen() && Values1->Row() == row)
            continue;
        std::string text =
            Shown(rows[i], CharacterRow(rows[i]) ? EncodedValue(rows[i], read, *Encoding())
                                                 : ValueText(rows[i], read));
        if (rows[i].type == ValueType::Utf8)
            ShowRowName(row, CharacterRow(rows[i]) ? editor_->Encodings().Caption() : rows[i].name);
        if (text != shown_[i] || Values1->Cell(ValueCol, row) != text) {
            Values1->SetCell(ValueCol, row, text);
            shown_[i] = std::move(text);
        }
    }
}

void TInspectorForm::Values1GetEditText(TObject*, int, int, std::string&) {}

// Leaving a row writes what was typed into it, as leaving a byte cell of the main window does.
void TInspectorForm::Values1SelectCell(TObject*, int, int, bool&) {
    if (!Values1->EditorOpen())
        return;
    const int row = Values1->Row();
    const std::string typed = Values1->EditorText();
    Values1->HideEditor();
    (void)Write(row, typed);
}

// Enter writes the row's value; the cursor stays on the row, for the next value.
void TInspectorForm::Values1KeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key != VK_RETURN || Shift != 0 || !Values1->EditorOpen())
        return;
    Key = 0;
    const int row = Values1->Row();
    const std::string typed = Values1->EditorText();
    Values1->HideEditor();
    (void)Write(row, typed);
}

bool TInspectorForm::Write(int row, const std::string& typed) {
    const auto rows = ValueRows();
    if (writing_ || !editor_ || row < 1 || row > static_cast<int>(rows.size()))
        return false;
    const ValueRow& value = rows[static_cast<size_t>(row - 1)];
    const size_t index = static_cast<size_t>(row - 1);
    if (typed == shown_[index]) {
        Refresh();
        return true; // nothing changed: no step to undo
    }
    if (!offset_) {
        ShowMessage("The cursor is on no byte to write the value at.");
        Refresh();
        return false;
    }
    const ValueParse parse =
        CharacterRow(value)
            ? ParseEncoded(value, typed, *Encoding(), editor_->Encodings().Caption())
            : ParseValue(value, value.type == ValueType::Utf8 ? Utf8FromAnsi(typed) : typed);
    if (!parse.bytes) {
        ShowMessage(parse.refusal);
        Refresh();
        return false;
    }
    writing_ = true;
    struct Written {
        bool& writing;
        ~Written() { writing = false; }
    } written{writing_};
    editor_->SideWindows().OverwriteValue(*offset_, *parse.bytes);
    Refresh();
    return true;
}

// The UTF-8 row reads and writes the character in the encoding View > Text Encoding chose, when
// that is not the designed code page.
const TTextEncoding* TInspectorForm::Encoding() const {
    return editor_ ? editor_->Encodings().Chosen() : nullptr;
}

bool TInspectorForm::CharacterRow(const ValueRow& row) const {
    return row.type == ValueType::Utf8 && Encoding();
}

void TInspectorForm::ShowRowName(int row, const std::string& name) {
    if (Values1->Cell(0, row) != name)
        Values1->SetCell(0, row, name);
}
