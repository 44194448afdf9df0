// The desktop's clipboard, and the X11 primary selection beside it where the desktop has one.
// Texts are made ready for it, and read from it, on any thread, so that a large one costs the
// window nothing; only putting them on the clipboard and taking them off runs on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A text in the clipboard's own form.
class TClipboardText {
public:
    // text is 8-bit, read through the code page.
    explicit TClipboardText(const std::string& text);
    // text of any characters (a text read in another encoding).
    explicit TClipboardText(const std::u32string& text);
    // The text through the code page, characters outside it as "?".
    std::string Ansi() const;
    // Its characters as they are.
    std::u32string Characters() const;
    // Its length in characters.
    int64_t Size() const;

    struct TUnicode;
    explicit TClipboardText(std::shared_ptr<const TUnicode> unicode);
    const std::shared_ptr<const TUnicode>& Unicode() const { return unicode_; }

private:
    std::shared_ptr<const TUnicode> unicode_;
};

// Puts text on the clipboard and the primary selection.
void SetClipboardText(const TClipboardText& text);
void SetClipboardText(const std::string& text);
// Puts bytes on them as application/octet-stream.
void SetClipboardBytes(const std::string& bytes);
// Puts text on them with bytes beside it, for the programs that take either.
void SetClipboardTextAndBytes(const TClipboardText& text, const std::string& bytes);

// What the clipboard offers: its bytes when it holds application/octet-stream, else its text;
// neither when it holds nothing of the two.
struct TClipboardContent {
    std::optional<std::string> bytes;
    std::optional<TClipboardText> text;
};
TClipboardContent ReadClipboard();
