/*
 * Puts checksums that were worked out elsewhere into six numbered rows. Attach hands the editor a
 * callback, and the sums arrive through it in ShowSums, which fills the boxes and shows the
 * window; nothing is computed here. The callback holds a bare pointer to this window, so it is
 * withdrawn before the window dies or moves to another editor.
 */
#include "inspect/ChecksumsForm.h"

#include "editor/Form1.h"
#include "editor/SideWindowCommands.h"
#include "platform/Button.h"
#include "platform/Clipboard.h"
#include "platform/Edit.h"
#include "platform/Label.h"
#include "storage/Checksums.h"

#include <cstdio>
#include <string>

TChecksumsForm::TChecksumsForm(TComponent* owner) : TForm(owner) {
    LoadDescription(":/forms/ChecksumsForm.json", Handlers());
    SetCloseKeys(true, false);
}

TChecksumsForm::~TChecksumsForm() {
    if (editor_)
        editor_->SideWindows().SetChecksumsShow(nullptr);
}

THandlerTable TChecksumsForm::Handlers() {
    using namespace std::placeholders;
    return {{"CopyClick", TNotifyEvent(std::bind(&TChecksumsForm::CopyClick, this, _1))}};
}

void TChecksumsForm::BindComponents() {
    BindField(Range1, "Range1");
    for (int i = 0; i < Count; ++i) {
        // The components count from 1 and the arrays from 0: Names[0] is "Name1" and Copies[5] is
        // "Copy6".
        const std::string number = std::to_string(i + 1);
        BindField(Names[static_cast<size_t>(i)], ("Name" + number).c_str());
        BindField(Values[static_cast<size_t>(i)], ("Value" + number).c_str());
        BindField(Copies[static_cast<size_t>(i)], ("Copy" + number).c_str());
    }
}

void TChecksumsForm::Attach(TForm1& editor) {
    if (editor_)
        editor_->SideWindows().SetChecksumsShow(nullptr);
    editor_ = &editor;
    editor.SideWindows().SetChecksumsShow(
        [this](ByteRange range, const ChecksumSet& sums) { ShowSums(range, sums); });
}

// One handler serves all six buttons. The sender's place in Copies picks the box, and a sender
// that is not among them copies nothing.
void TChecksumsForm::CopyClick(TObject* Sender) {
    for (int i = 0; i < Count; ++i)
        if (Sender == Copies[static_cast<size_t>(i)])
            SetClipboardText(Values[static_cast<size_t>(i)]->Text());
}

namespace {
std::string Hex(int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}
} // namespace

void TChecksumsForm::ShowSums(ByteRange range, const ChecksumSet& sums) {
    // End() is one past the last byte, hence the 1 taken off: start 16 and End() 32 read "Bytes 10
    // to 1F". An empty range has no last byte to name.
    Range1->SetCaption(range.Empty() ? "The document is empty"
                                     : "Bytes " + Hex(range.start) + " to " + Hex(range.End() - 1));
    // The order here decides which row gets which sum, so it must follow the order of the rows in
    // the form's description.
    const std::string texts[Count] = {std::to_string(sums.length) + " bytes",
                                      Hex32(sums.crc32),
                                      Hex32(sums.adler32),
                                      sums.md5,
                                      sums.sha1,
                                      sums.sha256};
    for (int i = 0; i < Count; ++i)
        Values[static_cast<size_t>(i)]->SetText(texts[i]);
    Show();
}
