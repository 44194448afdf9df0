// Copy As and Paste Bytes: the selection's bytes to the desktop's clipboard in a chosen form, and
// the clipboard's bytes into the image, beside the designed one-cell Copy and Paste.
#include "editor/Form1.h"

#include "document/Document.h"
#include "editor/PageGeometry.h"
#include "editor/PastedBytes.h"
#include "platform/Application.h"
#include "platform/BackgroundJob.h"
#include "platform/BackgroundLimits.h"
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

namespace {
std::string Formatted(const Document& document, ByteRange range, CopyFormat format) {
    std::vector<uint8_t> bytes(static_cast<size_t>(range.size));
    (void)document.Read(range.start, bytes);
    return FormatBytes(bytes, format);
}

void Offer(std::string copied, CopyFormat format) {
    if (format == CopyFormat::Raw)
        SetClipboardBytes(copied);
    else
        SetClipboardText(copied);
}
} // namespace

// The selection, or with none the byte under the cursor; past the end there is nothing to copy.
// A large one is formatted behind the window.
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
    if (format == CopyFormat::Text && encoding_) {
        CopyEncodedText(range);
        return;
    }
    const std::shared_ptr<Document> document = state_.FileImage().Shared();
    if (range.size <= BackgroundLimits().copyInOneGo) {
        Offer(Formatted(*document, range, format), format);
        return;
    }
    auto text = std::make_shared<std::optional<TClipboardText>>();
    auto raw = std::make_shared<std::string>();
    ShowProgress("Copying %p%", 0, 1);
    work_.copy = std::make_unique<TBackgroundJob>(
        [document, range, format, text, raw](TBackgroundJob::TWorker&) {
            std::string copied = Formatted(*document, range, format);
            if (format == CopyFormat::Raw)
                *raw = std::move(copied);
            else
                text->emplace(copied);
        },
        [](int64_t) {},
        [this, text, raw](const std::exception_ptr& error) {
            work_.copy.reset();
            HideProgress();
            if (*text)
                SetClipboardText(**text);
            else if (!error)
                SetClipboardBytes(*raw);
            RunWaiting();
            if (error)
                std::rethrow_exception(error);
        });
}

// Bytes on the clipboard go in as they are, a text of hex pairs as the bytes it spells, any other
// text as its own bytes; a large text is read behind the window.
void TForm1::PasteBytes1Click(TObject*) {
    if (Waits([this] { PasteBytes1Click(nullptr); }))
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
        PasteBytes(std::make_shared<const Bytes>(content.text ? PastedBytes(content.text->Ansi())
                                                              : Bytes()));
        return;
    }
    auto bytes = std::make_shared<std::shared_ptr<const Bytes>>();
    ShowProgress("Reading the clipboard %p%", 0, 1);
    work_.copy = std::make_unique<TBackgroundJob>(
        [text = *content.text, bytes](TBackgroundJob::TWorker&) {
            *bytes = std::make_shared<const Bytes>(PastedBytes(text.Ansi()));
        },
        [](int64_t) {},
        [this, bytes](const std::exception_ptr& error) {
            work_.copy.reset();
            HideProgress();
            if (!error)
                PasteBytes(*bytes);
            ReleaseUntaken(*bytes);
            RunWaiting();
            if (error)
                std::rethrow_exception(error);
        });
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
    state_.File->steps.Made(false);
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
void TForm1::Paste1Click(TObject*) {
    const int col = Grid->Col();
    const int row = Grid->Row();
    Grid->SetCell(col, row, state_.CellClipboard);
    if (Grid->EditorOpen() || !state_.Layout.IsByteCell(col, row))
        return;
    state_.EditCol = col;
    state_.EditRow = row;
    state_.EditPending = true;
    LeaveCell();
}
