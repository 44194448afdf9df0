// View > Text Encoding: the String column read in the chosen encoding, kept between runs, and
// what the chosen encoding changes beyond it (a Char cell's value, Copy As Text); a command group
// beside the main window.
#pragma once

#include "editor/CellValue.h"
#include "platform/Form.h"
#include "platform/TextEncoding.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TForm1;
struct WindowState;
struct ByteRange;

class EncodingCommands {
public:
    explicit EncodingCommands(TForm1& window) : window_(window) {}

    THandlerTable Handlers();
    // The encoding of an earlier run, or the designed code page.
    void Restore();
    // The chosen encoding and its caption; none, and empty, for the designed code page.
    const TTextEncoding* Chosen() const { return encoding_.get(); }
    const std::string& Caption() const { return caption_; }
    // The same, shared with work behind the window.
    const std::shared_ptr<const TTextEncoding>& Shared() const { return encoding_; }

    // A row of the String column as the designed page drawing made it, kept with its marks for
    // ShowEncodedText; only with an encoding chosen.
    void KeepRowText(int row, const std::string& text, uint64_t marks, uint64_t selected);
    // The page's bytes read in the chosen encoding into the String column (and, in Char, into the
    // byte cells); nothing for the designed code page.
    void ShowEncodedText(std::span<const uint8_t> bytes);
    // A Char cell's value in the chosen encoding; only with one chosen.
    CellValue CharValue(const std::string& text) const;
    void RefuseUnwritable(const CellValue& value);
    // Copy As Text in the chosen encoding; only with one chosen.
    void CopyText(ByteRange range);

private:
    void TextEncodingClick(TObject* Sender);
    void MoreEncodingsClick(TObject* Sender);
    void ShiftText1Click(TObject* Sender);
    bool Show(const std::string& caption);
    void ShowEncodedChars(const std::vector<TReadByte>& read);

    WindowState& State() const;

    TForm1& window_;
    std::shared_ptr<const TTextEncoding> encoding_;
    std::string caption_;
    bool textShifted_ = false;
    // The rows' texts in the code page with their marks and selected bits, for the encoded rows.
    struct RowText {
        std::string text;
        uint64_t marks = 0;
        uint64_t selected = 0;
    };
    std::vector<RowText> textRows_;
    std::vector<TReadByte> readBytes_;
    std::u32string rowChars_;
};
