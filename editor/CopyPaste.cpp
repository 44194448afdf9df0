// Copy As and Paste Bytes: the selection's bytes to the desktop's clipboard in a chosen form, and
// the clipboard's bytes into the image, beside the designed one-cell Copy and Paste.
#include "editor/Form1.h"

#include "document/Document.h"
#include "editor/PageGeometry.h"
#include "editor/PastedBytes.h"
#include "platform/Application.h"
#include "platform/Clipboard.h"
#include "platform/Exceptions.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"

#include <algorithm>
#include <new>

void TForm1::CopyAsHex1Click(TObject*) {
    CopyAs(CopyFormat::Hex);
}

void TForm1::CopyAsText1Click(TObject*) {
    CopyAs(CopyFormat::Text);
}

void TForm1::CopyAsCArray1Click(TObject*) {
    CopyAs(CopyFormat::CArray);
}

void TForm1::CopyAsBase641Click(TObject*) {
    CopyAs(CopyFormat::Base64);
}

void TForm1::CopyAsRaw1Click(TObject*) {
    CopyAs(CopyFormat::Raw);
}

// The selection, or with none the byte under the cursor; past the end there is nothing to copy.
void TForm1::CopyAs(CopyFormat format) {
    if (Waits([this, format] { CopyAs(format); }))
        return;
    ByteRange range = selection_.Range();
    if (range.Empty())
        range = ByteRange{CursorOffset(), 1}.Within({0, state_.FileImage().Size()});
    if (range.Empty()) {
        ShowMessage("Nothing to copy: the cursor is past the end of the file.");
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(range.size));
    (void)state_.FileImage().Doc().Read(range.start, bytes);
    const std::string copied = FormatBytes(bytes, format);
    if (format == CopyFormat::Raw)
        SetClipboardBytes(copied);
    else
        SetClipboardText(copied);
}

// Bytes on the clipboard go in as they are, a text of hex pairs as the bytes it spells, any other
// text as its own bytes. They overwrite from the cursor, or replace a selection of their length;
// over a selection of another length the user says whether to write from its start.
void TForm1::PasteBytes1Click(TObject*) {
    if (Waits([this] { PasteBytes1Click(nullptr); }))
        return;
    if (!FinishCellEdit())
        return;
    const TClipboardContent content = ReadClipboard();
    std::vector<uint8_t> bytes;
    if (content.bytes)
        bytes.assign(content.bytes->begin(), content.bytes->end());
    else if (content.text)
        bytes = PastedBytes(*content.text);
    if (bytes.empty()) {
        ShowMessage("The clipboard holds no bytes or text to paste.");
        return;
    }
    const ByteRange selected = selection_.Range();
    int64_t at = CursorOffset();
    if (selected.size > 1) {
        at = selected.start;
        const auto count = static_cast<int64_t>(bytes.size());
        if (count != selected.size &&
            ModalHost().AskYesNo(Application->Title(),
                                 "The clipboard holds " + std::to_string(count) +
                                     " bytes and the selection " + std::to_string(selected.size) +
                                     ". Write the " + std::to_string(count) +
                                     " bytes over the file from the selection's start?",
                                 TModalResult::mrNo) != TModalResult::mrYes)
            return;
    }
    OverwriteFrom(at, bytes);
}

void TForm1::OverwriteFrom(int64_t at, const std::vector<uint8_t>& bytes) {
    Document& document = state_.FileImage().Doc();
    const auto count = static_cast<int64_t>(bytes.size());
    try {
        document.BeginGroup();
        struct Grouped {
            Document& document;
            ~Grouped() { document.EndGroup(); }
        } grouped{document};
        if (at > document.Size()) {
            const std::vector<uint8_t> gap(static_cast<size_t>(at - document.Size()), 0);
            document.Replace({document.Size(), 0}, gap);
        }
        document.Replace({at, std::min(count, document.Size() - at)}, bytes);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    selection_.Select({at, count});
    UpdateUndoItems();
    PutCursorOn(at);
    ShowSelection();
}

void TForm1::Copy1Click(TObject*) {
    state_.CellClipboard = Grid->EditorText();
}

// Into an open editor the text goes as typed; onto a byte cell without one it is written back at
// once, as leaving the cell would write it, so that the cell never shows a byte the image lacks.
void TForm1::Paste1Click(TObject*) {
    const int col = Grid->Col();
    const int row = Grid->Row();
    Grid->SetCell(col, row, state_.CellClipboard);
    if (Grid->EditorOpen() || !IsByteCell(col, row))
        return;
    state_.EditCol = col;
    state_.EditRow = row;
    state_.EditPending = true;
    LeaveCell();
}
