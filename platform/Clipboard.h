// The desktop's clipboard, and the X11 primary selection beside it where the desktop has one.
#pragma once

#include <optional>
#include <string>

// Puts text (8-bit, read through the code page) on the clipboard and the primary selection.
void SetClipboardText(const std::string& text);
// Puts bytes on them as application/octet-stream.
void SetClipboardBytes(const std::string& bytes);

// What the clipboard offers: its bytes when it holds application/octet-stream, else its text
// through the code page (characters outside it as "?"); neither when it holds nothing of the two.
struct TClipboardContent {
    std::optional<std::string> bytes;
    std::optional<std::string> text;
};
TClipboardContent ReadClipboard();
