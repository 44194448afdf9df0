// Copy As and Paste Bytes: the selection's bytes to the desktop's clipboard in a chosen form, and
// the clipboard's bytes into the image, beside the designed one-cell Copy and Paste; a command
// group beside the main window.
#pragma once

#include "editor/CopyFormats.h"
#include "platform/Form.h"

#include <cstdint>
#include <memory>
#include <vector>

class TForm1;
struct WindowState;
class TClipboardText;
class TTextEncoding;
struct PastedText;

class ClipboardCommands {
public:
    explicit ClipboardCommands(TForm1& window) : window_(window) {}

    THandlerTable Handlers();
    // Ctrl+C and Ctrl+V in the grid (true when taken): Copy As Hex with the raw bytes beside, and
    // Paste Bytes.
    bool KeyDown(uint16_t key, TShiftState shift);

private:
    void PasteBytes1Click(TObject* Sender);
    // With bytesBeside the raw bytes go onto the clipboard beside the formatted text.
    void CopyAs(CopyFormat format, bool bytesBeside = false);
    void PasteText(PastedText pasted);
    void RefuseLacking(char32_t character);
    // The clipboard's text as Paste Bytes takes it.
    static PastedText ReadClipboardText(const TClipboardText& text,
                                        const std::shared_ptr<const TTextEncoding>& encoding);
    // bytes, handed over: a large paste goes into the document and its journal without a copy.
    void PasteBytes(std::shared_ptr<const std::vector<uint8_t>> bytes);

    WindowState& State() const;

    TForm1& window_;
};
