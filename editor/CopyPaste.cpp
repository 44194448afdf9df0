// Copy As and Paste Bytes: the selection's bytes to the desktop's clipboard in a chosen form, and
// the clipboard's bytes into the image, beside the designed one-cell Copy and Paste.
#include "editor/Form1.h"

#include "document/Document.h"
#include "editor/PageGeometry.h"
#include "editor/PastedBytes.h"
#include "platform/Application.h"
#include "platform/BackgroundJob.h"
#include "platform/Clipboard.h"
#include "platform/Keys.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"
#include "platform/TextEncoding.h"
#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"

#include <algorithm>
#include <new>
#include <optional>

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

namespace {
// What goes onto the clipboard: the bytes in their form, and their raw form beside it when asked.
struct Copied {
    std::optional<TClipboardText> text;
    std::string raw;
};

Copied MakeCopy(const Document& document, ByteRange range, CopyFormat format, bool bytesBeside) {
    std::vector<uint8_t> bytes(static_cast<size_t>(range.size));
    (void)document.Read(range.start, bytes);
    Copied copied;
    if (format == CopyFormat::Raw || bytesBeside)
        copied.raw = FormatBytes(bytes, CopyFormat::Raw);
    if (format != CopyFormat::Raw)
        copied.text.emplace(FormatBytes(bytes, format));
    return copied;
}

void Offer(const Copied& copied) {
    if (!copied.text)
        SetClipboardBytes(copied.raw);
    else if (copied.raw.empty())
        SetClipboardText(*copied.text);
    else
        SetClipboardTextAndBytes(*copied.text, copied.raw);
}
} // namespace

// The selection, or with none the byte under the cursor; past the end there is nothing to copy.
// A large one is formatted behind the window.
void TForm1::CopyAs(CopyFormat format, bool bytesBeside) {
    if (work_.Deferred([this, format, bytesBeside] { CopyAs(format, bytesBeside); }))
        return;
    ByteRange range = selection_.Range();
    if (range.Empty())
        range = ByteRange{CursorOffset(), 1}.Within({0, state_.FileImage().Size()});
    if (range.Empty()) {
        ShowMessage("Nothing to copy: the cursor is past the end of the file.");
        return;
    }
    if (format == CopyFormat::Text && encoding_) {
        CopyEncodedText(range);
        return;
    }
    const std::shared_ptr<Document> document = state_.File->SharedDocument();
    if (range.size <= BackgroundLimits().copyInOneGo) {
        Offer(MakeCopy(*document, range, format, bytesBeside));
        return;
    }
    auto copied = std::make_shared<std::optional<Copied>>();
    work_.ShowProgress("Copying %p%", 0, 1);
    work_.copy = std::make_unique<TBackgroundJob>(
        [document, range, format, bytesBeside, copied](TBackgroundJob::TWorker&) {
            copied->emplace(MakeCopy(*document, range, format, bytesBeside));
        },
        [](int64_t) {},
        [this, copied](const std::exception_ptr& error) {
            work_.copy.reset();
            work_.HideProgress();
            if (*copied && !error)
                Offer(**copied);
            work_.RunWaiting();
            if (error)
                std::rethrow_exception(error);
        });
}

// Ctrl+C and Ctrl+V in the grid, keys the designed Copy and Paste leave unused: the desktop's
// clipboard, as Copy As Hex (the raw bytes offered beside) and Paste Bytes. An open cell editor
// keeps them for its text.
bool TForm1::ClipboardKeyDown(uint16_t key, TShiftState shift) {
    if (shift != ssCtrl || Grid->EditorOpen() || (key != 'C' && key != 'V'))
        return false;
    if (key == 'C')
        CopyAs(CopyFormat::Hex, true);
    else
        PasteBytes1Click(nullptr);
    return true;
}

// Bytes on the clipboard go in as they are, a text of hex pairs as the bytes it spells, any other
// text as its own bytes; a large text is read behind the window.
void TForm1::PasteBytes1Click(TObject*) {
    if (work_.Deferred([this] { PasteBytes1Click(nullptr); }))
        return;
    if (!FinishCellEdit())
        return;
    TClipboardContent content = ReadClipboard();
    using Bytes = std::vector<uint8_t>;
    if (content.bytes) {
        PasteBytes(std::make_shared<const Bytes>(content.bytes->begin(), content.bytes->end()));
        return;
    }
    if (!content.text || content.text->Size() <= BackgroundLimits().copyInOneGo) {
        PasteText(content.text ? ReadClipboardText(*content.text, encoding_) : PastedText{});
        return;
    }
    auto read = std::make_shared<std::optional<PastedText>>();
    work_.ShowProgress("Reading the clipboard %p%", 0, 1);
    work_.copy = std::make_unique<TBackgroundJob>(
        [text = *content.text, encoding = encoding_, read](TBackgroundJob::TWorker&) {
            read->emplace(ReadClipboardText(text, encoding));
        },
        [](int64_t) {},
        [this, read](const std::exception_ptr& error) {
            work_.copy.reset();
            work_.HideProgress();
            std::exception_ptr failed = error;
            if (!failed && *read) {
                try {
                    PasteText(std::move(**read));
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            work_.RunWaiting();
            if (failed)
                std::rethrow_exception(failed);
        });
}

// Hex pairs as their bytes; any other text as its characters in the chosen encoding, or as its
// code page bytes without one.
PastedText TForm1::ReadClipboardText(const TClipboardText& text,
                                     const std::shared_ptr<const TTextEncoding>& encoding) {
    PastedText pasted = ReadPastedText(text.Ansi());
    if (encoding && pasted.ownBytes) {
        TEncodedText encoded = encoding->Encode(text.Characters());
        pasted.bytes = std::move(encoded.bytes);
        pasted.lacking = encoded.lacking;
    }
    return pasted;
}

// A text meant as hex pairs that has a typo is not pasted as its characters unasked; a text with
// a character the chosen encoding cannot hold is not pasted at all.
void TForm1::PasteText(PastedText pasted) {
    if (pasted.lacking && !pasted.typo) {
        RefuseLacking(*pasted.lacking);
        return;
    }
    auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(pasted.bytes));
    if (!pasted.typo ||
        ModalHost().AskYesNo(Application->Title(),
                             "'" + pasted.typo->pair + "' at " + std::to_string(pasted.typo->at) +
                                 " is not a hex byte. Paste the " + std::to_string(bytes->size()) +
                                 " characters as text instead?",
                             TModalResult::mrNo) == TModalResult::mrYes) {
        if (pasted.lacking)
            RefuseLacking(*pasted.lacking);
        else
            PasteBytes(bytes);
    }
    ReleaseUntaken(bytes);
}

void TForm1::RefuseLacking(char32_t character) {
    ShowMessage("The clipboard's text holds " + NamedCharacter(character) + ", which " +
                encodingCaption_ + " cannot write. Nothing was pasted.");
}

// In insert mode the bytes go in at the cursor, or in place of the selection whatever its
// length. Otherwise they overwrite from the cursor, or replace a selection of their length; over
// a selection of another length the user says whether to put them in its place.
void TForm1::PasteBytes(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    if (bytes->empty()) {
        ShowMessage("The clipboard holds no bytes or text to paste.");
        return;
    }
    const ByteRange selected = selection_.Range();
    const auto count = static_cast<int64_t>(bytes->size());
    const int64_t size = state_.FileImage().Size();
    if (InsertMode()) {
        const ByteRange place =
            selected.size > 1 ? selected : ByteRange{std::min(CursorOffset(), size), 0};
        ReplaceFollowing(place, std::move(bytes), true);
        return;
    }
    if (selected.size > 1 && count != selected.size) {
        if (ModalHost().AskYesNo(Application->Title(),
                                 "The clipboard holds " + std::to_string(count) +
                                     " bytes and the selection " + std::to_string(selected.size) +
                                     ". Put the " + std::to_string(count) +
                                     " bytes in place of the selection, changing the file's "
                                     "length?",
                                 TModalResult::mrNo) == TModalResult::mrYes)
            ReplaceFollowing(selected, std::move(bytes), true);
        return;
    }
    OverwriteFrom(selected.size > 1 ? selected.start : CursorOffset(), std::move(bytes));
}

void TForm1::OverwriteFrom(int64_t at, std::shared_ptr<const std::vector<uint8_t>> bytes) {
    Document& document = state_.FileImage().Doc();
    const auto count = static_cast<int64_t>(bytes->size());
    const int64_t before = document.Size();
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
        document.ReplaceAdopting({at, std::min(count, document.Size() - at)}, std::move(bytes));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    state_.File->Steps().Made(false);
    if (document.Size() != before)
        ShowLength();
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
// With nothing copied nothing changes; a text that is no byte writes nothing and stays nowhere.
void TForm1::Paste1Click(TObject*) {
    if (state_.CellClipboard.empty())
        return;
    const int col = Grid->Col();
    const int row = Grid->Row();
    Grid->SetCell(col, row, state_.CellClipboard);
    state_.EditTyped = true;
    if (Grid->EditorOpen() || !state_.Layout.IsByteCell(col, row))
        return;
    state_.EditCol = col;
    state_.EditRow = row;
    state_.EditPending = true;
    LeaveClosingCell();
}
