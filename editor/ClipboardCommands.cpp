#include "editor/ClipboardCommands.h"

#include "document/Document.h"
#include "editor/EncodingCommands.h"
#include "editor/Form1.h"
#include "editor/InsertDeleteCommands.h"
#include "editor/PageGeometry.h"
#include "editor/PastedBytes.h"
#include "editor/SelectionCommands.h"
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

THandlerTable ClipboardCommands::Handlers() {
    const auto copyAs = [this](CopyFormat format) {
        return THandler(TNotifyEvent([this, format](TObject*) { CopyAs(format); }));
    };
    return {
        {"CopyAsHex1Click", copyAs(CopyFormat::Hex)},
        {"CopyAsText1Click", copyAs(CopyFormat::Text)},
        {"CopyAsCArray1Click", copyAs(CopyFormat::CArray)},
        {"CopyAsBase641Click", copyAs(CopyFormat::Base64)},
        {"CopyAsRaw1Click", copyAs(CopyFormat::Raw)},
        {"PasteBytes1Click", TNotifyEvent([this](TObject* s) { PasteBytes1Click(s); })},
    };
}

WindowState& ClipboardCommands::State() const {
    return window_.State();
}

// The selection, or with none the byte under the cursor; past the end there is nothing to copy.
// A large one is formatted behind the window.
void ClipboardCommands::CopyAs(CopyFormat format, bool bytesBeside) {
    if (window_.Work().Deferred([this, format, bytesBeside] { CopyAs(format, bytesBeside); }))
        return;
    ByteRange range = window_.Selections().Selected();
    if (range.Empty())
        range = ByteRange{window_.CursorOffset(), 1}.Within({0, State().FileImage().Size()});
    if (range.Empty()) {
        ShowMessage("Nothing to copy: the cursor is past the end of the file.");
        return;
    }
    if (format == CopyFormat::Text && window_.Encodings().Chosen()) {
        window_.Encodings().CopyText(range);
        return;
    }
    const std::shared_ptr<Document> document = State().File->SharedDocument();
    if (range.size <= BackgroundLimits().copyInOneGo) {
        Offer(MakeCopy(*document, range, format, bytesBeside));
        return;
    }
    auto copied = std::make_shared<std::optional<Copied>>();
    window_.Work().ShowProgress("Copying %p%", 0, 1);
    window_.Work().copy = std::make_unique<TBackgroundJob>(
        [document, range, format, bytesBeside, copied](TBackgroundJob::TWorker&) {
            copied->emplace(MakeCopy(*document, range, format, bytesBeside));
        },
        [](int64_t) {},
        [this, copied](const std::exception_ptr& error) {
            window_.Work().copy.reset();
            window_.Work().HideProgress();
            if (*copied && !error)
                Offer(**copied);
            window_.Work().RunWaiting();
            if (error)
                std::rethrow_exception(error);
        });
}

// Ctrl+C and Ctrl+V in the grid, keys the designed Copy and Paste leave unused: the desktop's
// clipboard, as Copy As Hex (the raw bytes offered beside) and Paste Bytes. An open cell editor
// keeps them for its text.
bool ClipboardCommands::KeyDown(uint16_t key, TShiftState shift) {
    if (shift != ssCtrl || window_.Grid->EditorOpen() || (key != 'C' && key != 'V'))
        return false;
    if (key == 'C')
        CopyAs(CopyFormat::Hex, true);
    else
        PasteBytes1Click(nullptr);
    return true;
}

// Bytes on the clipboard go in as they are, a text of hex pairs as the bytes it spells, any other
// text as its own bytes; a large text is read behind the window.
void ClipboardCommands::PasteBytes1Click(TObject*) {
    if (window_.Work().Deferred([this] { PasteBytes1Click(nullptr); }))
        return;
    if (!window_.FinishCellEdit())
        return;
    TClipboardContent content = ReadClipboard();
    using Bytes = std::vector<uint8_t>;
    if (content.bytes) {
        PasteBytes(std::make_shared<const Bytes>(content.bytes->begin(), content.bytes->end()));
        return;
    }
    if (!content.text || content.text->Size() <= BackgroundLimits().copyInOneGo) {
        PasteText(content.text ? ReadClipboardText(*content.text, window_.Encodings().Shared())
                               : PastedText{});
        return;
    }
    auto read = std::make_shared<std::optional<PastedText>>();
    window_.Work().ShowProgress("Reading the clipboard %p%", 0, 1);
    window_.Work().copy = std::make_unique<TBackgroundJob>(
        [text = *content.text, encoding = window_.Encodings().Shared(),
         read](TBackgroundJob::TWorker&) { read->emplace(ReadClipboardText(text, encoding)); },
        [](int64_t) {},
        [this, read](const std::exception_ptr& error) {
            window_.Work().copy.reset();
            window_.Work().HideProgress();
            std::exception_ptr failed = error;
            if (!failed && *read) {
                try {
                    PasteText(std::move(**read));
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            window_.Work().RunWaiting();
            if (failed)
                std::rethrow_exception(failed);
        });
}

// Hex pairs as their bytes; any other text as its characters in the chosen encoding, or as its
// code page bytes without one.
PastedText
ClipboardCommands::ReadClipboardText(const TClipboardText& text,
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
void ClipboardCommands::PasteText(PastedText pasted) {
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

void ClipboardCommands::RefuseLacking(char32_t character) {
    ShowMessage("The clipboard's text holds " + NamedCharacter(character) + ", which " +
                window_.Encodings().Caption() + " cannot write. Nothing was pasted.");
}

// In insert mode the bytes go in at the cursor, or in place of the selection whatever its
// length. Otherwise they overwrite from the cursor, or replace a selection of their length; over
// a selection of another length the user says whether to put them in its place.
void ClipboardCommands::PasteBytes(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    if (bytes->empty()) {
        ShowMessage("The clipboard holds no bytes or text to paste.");
        return;
    }
    const ByteRange selected = window_.Selections().Selected();
    const auto count = static_cast<int64_t>(bytes->size());
    const int64_t size = State().FileImage().Size();
    if (window_.InsertMode()) {
        const ByteRange place =
            selected.size > 1 ? selected : ByteRange{std::min(window_.CursorOffset(), size), 0};
        window_.InsertDelete().ReplaceFollowing(place, std::move(bytes), true);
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
            window_.InsertDelete().ReplaceFollowing(selected, std::move(bytes), true);
        return;
    }
    window_.InsertDelete().OverwriteFrom(
        selected.size > 1 ? selected.start : window_.CursorOffset(), std::move(bytes));
}
