// View > Text Encoding: the String column reads the page's bytes in the chosen encoding, kept
// between runs. A character shows at its first byte, each other byte of it as a dim continuation
// mark, a byte that is no part of a character as the dimmed dot. The designed Windows-1252 keeps
// the designed String column.
#include "editor/EncodingCommands.h"

#include "document/Document.h"
#include "editor/CellValue.h"
#include "editor/Form1.h"
#include "platform/BackgroundJob.h"
#include "platform/Clipboard.h"
#include "platform/ConverterNames.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/Settings.h"
#include "platform/StringGrid.h"
#include "platform/TextEncoding.h"
#include "storage/BackgroundLimits.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string>

namespace {
struct EncodingItem {
    const char* item;
    const char* caption;   // as the menu and the settings name it
    const char* converter; // the system's name; empty for the designed code page
};
constexpr EncodingItem kEncodings[] = {
    {"Windows12521", "Windows-1252", ""},
    {"Iso885911", "ISO-8859-1", "ISO-8859-1"},
    {"Iso885921", "ISO-8859-2", "ISO-8859-2"},
    {"Iso8859151", "ISO-8859-15", "ISO-8859-15"},
    {"Koi8r1", "KOI8-R", "KOI8-R"},
    {"Ibm4371", "IBM437", "IBM437"},
    {"Ibm8501", "IBM850", "IBM850"},
    {"Ebcdic0371", "EBCDIC 037", "IBM037"},
    {"Ebcdic10471", "EBCDIC 1047", "IBM1047"},
    {"ShiftJis1", "Shift_JIS", "Shift_JIS"},
    {"Utf81", "UTF-8", "UTF-8"},
    {"Utf16Le1", "UTF-16 LE", "UTF-16LE"},
    {"Utf16Be1", "UTF-16 BE", "UTF-16BE"},
};
constexpr char kEncodingKey[] = "View/TextEncoding";
constexpr char kMoreItem[] = "MoreEncodings1";

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

const EncodingItem* FindEncoding(const auto& matches) {
    const auto* found = std::find_if(std::begin(kEncodings), std::end(kEncodings), matches);
    return found == std::end(kEncodings) ? nullptr : found;
}

// What a byte shows in the String column.
char32_t ShownChar(const TReadByte& read) {
    constexpr char32_t kNoCharacter = 0x1A; // drawn as the dimmed dot
    switch (read.role) {
    case TByteRole::Begins:
        return read.character;
    case TByteRole::Continues:
        return TStringGrid::ContinuationMark;
    case TByteRole::Invalid:
        break;
    }
    return kNoCharacter;
}
} // namespace

THandlerTable EncodingCommands::Handlers() {
    return {
        {"TextEncodingClick", TNotifyEvent([this](TObject* s) { TextEncodingClick(s); })},
        {"MoreEncodingsClick", TNotifyEvent([this](TObject* s) { MoreEncodingsClick(s); })},
        {"ShiftText1Click", TNotifyEvent([this](TObject* s) { ShiftText1Click(s); })},
    };
}

WindowState& EncodingCommands::State() const {
    return window_.State();
}

void EncodingCommands::TextEncodingClick(TObject* Sender) {
    const auto* item = dynamic_cast<TComponent*>(Sender);
    const EncodingItem* chosen =
        FindEncoding([&](const EncodingItem& e) { return item && item->Name() == e.item; });
    if (!chosen)
        return;
    if (!Show(chosen->caption)) {
        ShowMessage(std::string("This system cannot read ") + chosen->caption + ".");
        return;
    }
    WriteSetting(kEncodingKey, chosen->caption);
}

// The list leaves out the converters the menu names already.
void EncodingCommands::MoreEncodingsClick(TObject*) {
    std::vector<std::string> names = ConverterNames();
    std::erase_if(names, [](const std::string& name) {
        return std::any_of(std::begin(kEncodings), std::end(kEncodings),
                           [&](const EncodingItem& e) { return SameName(name, e.converter); });
    });
    const std::optional<std::string> chosen =
        ModalHost().ChooseName("Text Encoding", names, caption_);
    if (!chosen || !Show(*chosen)) {
        if (chosen)
            ShowMessage("This system cannot read " + *chosen + ".");
        (void)Show(caption_); // the menu's mark goes back to the one shown
        return;
    }
    WriteSetting(kEncodingKey, *chosen);
}

void EncodingCommands::ShiftText1Click(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item)
        return;
    item->SetChecked(!item->Checked());
    textShifted_ = item->Checked();
    if (!window_.Grid->Cell(OffsetCol, 1).empty())
        window_.Redraw();
}

void EncodingCommands::Restore() {
    if (!Show(ReadSetting(kEncodingKey, kEncodings[0].caption)))
        (void)Show(kEncodings[0].caption);
}

// caption is a name of the menu's or, for one of More's, the converter's own; empty for the
// designed code page. False, with nothing changed, for an encoding this system has no converter
// for.
bool EncodingCommands::Show(const std::string& caption) {
    const EncodingItem* chosen =
        FindEncoding([&](const EncodingItem& e) { return caption == e.caption; });
    if (!chosen && caption.empty())
        chosen = &kEncodings[0];
    const std::string converter = chosen ? chosen->converter : caption;
    std::shared_ptr<TTextEncoding> encoding;
    if (!converter.empty()) {
        encoding = std::make_shared<TTextEncoding>(converter);
        if (!encoding->Known())
            return false;
    }
    encoding_ = std::move(encoding);
    caption_ = encoding_ ? (chosen ? chosen->caption : caption) : "";
    if (auto* item =
            dynamic_cast<TMenuItem*>(window_.FindComponent(chosen ? chosen->item : kMoreItem)))
        item->SetChecked(true);
    window_.ShowViewCaption();
    if (!window_.Grid->Cell(OffsetCol, 1).empty()) { // not before the first page is drawn
        window_.Redraw();
        // The inspector's character follows.
        window_.ShowCursorPlace(window_.Grid->Col(), window_.Grid->Row());
    }
    return true;
}

namespace {
// The bytes of range read whole in encoding; a character that does not print, or no character,
// as ".", as Copy As Text writes a byte without a printable character.
TClipboardText EncodedText(const Document& document, ByteRange range,
                           const TTextEncoding& encoding) {
    std::vector<uint8_t> bytes(static_cast<size_t>(range.size));
    (void)document.Read(range.start, bytes);
    std::u32string text = encoding.Decode(bytes);
    for (char32_t& c : text)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD)
            c = U'.';
    return TClipboardText(text);
}
} // namespace

void EncodingCommands::CopyText(ByteRange range) {
    const std::shared_ptr<Document> document = State().File->SharedDocument();
    const std::shared_ptr<const TTextEncoding> encoding = encoding_;
    if (range.size <= BackgroundLimits().copyInOneGo) {
        SetClipboardText(EncodedText(*document, range, *encoding));
        return;
    }
    auto text = std::make_shared<std::optional<TClipboardText>>();
    window_.Work().ShowProgress("Copying %p%", 0, 1);
    window_.Work().copy = std::make_unique<TBackgroundJob>(
        [document, range, encoding, text](TBackgroundJob::TWorker&) {
            text->emplace(EncodedText(*document, range, *encoding));
        },
        [](int64_t) {},
        [this, text](const std::exception_ptr& error) {
            window_.Work().copy.reset();
            window_.Work().HideProgress();
            if (*text)
                SetClipboardText(**text);
            window_.Work().RunWaiting();
            if (error)
                std::rethrow_exception(error);
        });
}

// A Char cell's first character, as typed (or, pasted, as its code page text holds it), is the
// byte the chosen encoding writes it as; a cell holds one byte, so a character it writes in more,
// or cannot write, is no value.
CellValue EncodingCommands::CharValue(const std::string& text) const {
    const std::u32string& typed = window_.Grid->EditedChars();
    const TEncodedText encoded = window_.Grid->CellEdited() && !typed.empty()
                                     ? encoding_->Encode(typed.substr(0, 1))
                                     : encoding_->EncodeAnsi(text.substr(0, 1));
    if (!encoded.lacking && encoded.bytes.size() == 1)
        return {CellValue::Kind::Byte, encoded.bytes[0]};
    CellValue refused{CellValue::Kind::Unwritable};
    refused.width = encoded.bytes.size();
    const std::u32string written = encoding_->Decode(encoded.bytes);
    refused.character = encoded.lacking   ? *encoded.lacking
                        : written.empty() ? char32_t{0xFFFD}
                                          : written.front();
    return refused;
}

void EncodingCommands::RefuseUnwritable(const CellValue& value) {
    const std::string named = NamedCharacter(value.character);
    if (value.width == 0)
        ShowMessage(caption_ + " cannot write " + named + ". Nothing was written.");
    else
        ShowMessage(caption_ + " writes " + named + " in " + std::to_string(value.width) +
                    " bytes, and a cell holds one. Nothing was written.");
}

void EncodingCommands::KeepRowText(int row, const std::string& text, uint64_t marks,
                                   uint64_t selected) {
    textRows_.resize(static_cast<size_t>(row));
    textRows_[static_cast<size_t>(row - 1)] = {text, marks, selected};
}

// The rows' texts read in the chosen encoding from the page's first byte on (or its second, when
// shifted), so that UTF-16's units follow the page's start and a character may go on across rows;
// the marks stay those the designed column got.
void EncodingCommands::ShowEncodedText(std::span<const uint8_t> bytes) {
    if (!encoding_)
        return;
    std::vector<TReadByte>& read = readBytes_;
    encoding_->Read(textShifted_ && !bytes.empty() ? bytes.subspan(1) : bytes, read);
    if (textShifted_ && !bytes.empty())
        read.insert(read.begin(), TReadByte{}); // no part of the text
    const int perRow = State().Layout.BytesPerRow();
    const int textCol = State().Layout.TextCol();
    textRows_.resize((read.size() + perRow - 1) / perRow);
    for (size_t first = 0; first < read.size(); first += static_cast<size_t>(perRow)) {
        const int row = 1 + static_cast<int>(first) / perRow;
        rowChars_.clear();
        for (size_t i = first; i < std::min(read.size(), first + perRow); ++i)
            rowChars_.push_back(ShownChar(read[i]));
        const RowText& designed = textRows_[static_cast<size_t>(row - 1)];
        window_.Grid->SetCellChars(textCol, row, designed.text, rowChars_, designed.marks,
                                   designed.selected);
    }
    if (window_.DisplayMode() == TDisplayMode::Char)
        ShowEncodedChars(read);
}

// Each byte cell shows its byte as the String column does; the cell's text stays the code page's
// character, which Copy, the write-back and a screen reader take.
void EncodingCommands::ShowEncodedChars(const std::vector<TReadByte>& read) {
    const int perRow = State().Layout.BytesPerRow();
    for (size_t i = 0; i < read.size(); ++i) {
        const int col = 1 + static_cast<int>(i) % perRow;
        const int row = 1 + static_cast<int>(i) / perRow;
        window_.Grid->SetCellChars(
            col, row, window_.Grid->Cell(col, row), std::u32string(1, ShownChar(read[i])),
            window_.Grid->CellMarks(col, row), window_.Grid->CellSelected(col, row));
    }
}
