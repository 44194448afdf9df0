// Insert mode, Insert Bytes and Delete: bytes put in and taken out. After each, the length panel,
// the slider's range and the page follow the document, and the cursor, the selection and the
// last hit follow their bytes.
#include "editor/Form1.h"

#include "document/Document.h"
#include "editor/OffsetInput.h"
#include "editor/PageGeometry.h"
#include "platform/BackgroundJob.h"
#include "platform/Keys.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/StatusBar.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "session/FileSession.h"
#include "storage/BackgroundLimits.h"
#include "storage/Exceptions.h"

#include <algorithm>
#include <new>

namespace {
constexpr int ModePanel = 4;
// Inserted bytes are held in memory; more than this at once is refused.
constexpr int64_t kMostInserted = int64_t{1} << 30;

// "41", "0x41", "$41": one byte in hexadecimal.
std::optional<uint8_t> ReadFillByte(const std::string& typed) {
    const OffsetInput input = ReadOffsetInput(typed);
    if (input.kind != OffsetInput::Kind::Offset || input.offset > 0xFF)
        return std::nullopt;
    return static_cast<uint8_t>(input.offset);
}
} // namespace

bool TForm1::InsertMode() const {
    return insertMode_;
}

// The mode is the window's own; the item's check only shows it, whatever the menu did to it.
void TForm1::InsertMode1Click(TObject*) {
    insertMode_ = !insertMode_;
    InsertMode1->SetChecked(insertMode_);
    ShowInsertMode();
}

// Beside the mode, a mark while the changes shown cannot be kept for recovery.
void TForm1::ShowInsertMode() {
    const std::string mode = InsertMode() ? "INS" : "OVR";
    if (!state_.File || !state_.File->JournalNotKept()) {
        st1->SetPanelText(ModePanel, mode);
        st1->SetPanelHint(ModePanel, "");
        return;
    }
    st1->SetPanelText(ModePanel, std::vector<std::string>{mode + " not kept", mode + "!"});
    st1->SetPanelHint(ModePanel, "Unsaved changes are not kept for recovery after a crash");
}

void TForm1::Delete1Click(TObject*) {
    if (work_.Deferred([this] { Delete1Click(nullptr); }))
        return;
    if (!FinishCellEdit())
        return;
    ByteRange range = selection_.Range();
    if (range.Empty())
        range = ByteRange{CursorOffset(), 1}.Within({0, state_.FileImage().Size()});
    if (!range.Empty())
        ReplaceFollowing(range, {});
}

void TForm1::InsertBytes1Click(TObject*) {
    if (work_.Deferred([this] { InsertBytes1Click(nullptr); }))
        return;
    if (!FinishCellEdit())
        return;
    const auto count = ModalHost().InputQuery(
        "Insert Bytes", std::string("Count in ") + kCountForms + ":", insertCountText_);
    if (!count)
        return;
    insertCountText_ = *count;
    const OffsetInput input = ReadCountInput(*count);
    if (input.kind != OffsetInput::Kind::Offset || input.offset == 0 ||
        input.offset > kMostInserted) {
        ShowMessage("'" + *count + "' is no count of bytes to insert: type 1 to " +
                    std::to_string(kMostInserted) + " in " + kCountForms + ".");
        return;
    }
    const auto fill = ModalHost().InputQuery("Insert Bytes", "Fill byte in hex (00 to FF):", "00");
    if (!fill)
        return;
    const std::optional<uint8_t> byte = ReadFillByte(*fill);
    if (!byte) {
        ShowMessage("'" + *fill + "' is no byte: type 00 to FF.");
        return;
    }
    using Bytes = std::vector<uint8_t>;
    const auto size = static_cast<size_t>(input.offset);
    // The block goes to the document as it is made, so that neither the document nor the
    // journal copies it; a large one is filled behind the window.
    const auto insert = [this](std::shared_ptr<const Bytes> bytes) {
        const int64_t at = std::min(CursorOffset(), state_.FileImage().Size());
        ReplaceFollowing({at, 0}, std::move(bytes), false);
    };
    if (input.offset <= BackgroundLimits().copyInOneGo) {
        try {
            insert(std::make_shared<const Bytes>(size, *byte));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
        return;
    }
    auto bytes = std::make_shared<std::shared_ptr<const Bytes>>();
    work_.ShowProgress("Making the bytes %p%", 0, 1);
    work_.copy = std::make_unique<TBackgroundJob>(
        [size, fill = *byte, bytes](TBackgroundJob::TWorker&) {
            *bytes = std::make_shared<const Bytes>(size, fill);
        },
        [](int64_t) {},
        [this, bytes, insert](const std::exception_ptr& error) {
            work_.copy.reset();
            work_.HideProgress();
            std::exception_ptr failed = error;
            if (!failed) {
                try {
                    insert(*bytes);
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            ReleaseUntaken(*bytes);
            work_.RunWaiting();
            if (!failed)
                return;
            try {
                std::rethrow_exception(failed);
            } catch (const std::bad_alloc&) {
                throw EOutOfMemory();
            }
        });
}

// One step: an insert, a delete, or a replace of another length.
void TForm1::ReplaceFollowing(ByteRange range, std::span<const uint8_t> bytes, bool selectPut) {
    ReplaceFollowing([&](Document& document) { return document.Replace(range, bytes); }, selectPut);
}

void TForm1::ReplaceFollowing(ByteRange range, std::shared_ptr<const std::vector<uint8_t>> bytes,
                              bool selectPut) {
    ReplaceFollowing(
        [&](Document& document) { return document.ReplaceAdopting(range, std::move(bytes)); },
        selectPut);
}

void TForm1::ReplaceFollowing(const std::function<DocumentChange(Document&)>& replace,
                              bool selectPut) {
    const int64_t cursor = CursorOffset();
    DocumentChange change;
    try {
        change = replace(state_.FileImage().Doc());
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    state_.File->Steps().Made(false);
    FollowChange(change);
    if (selectPut)
        selection_.Select(change.After());
    ShowLength();
    UpdateUndoItems();
    const int64_t size = state_.FileImage().Size();
    PutCursorOn(std::clamp<int64_t>(selectPut ? change.at : change.Moved(cursor), 0,
                                    std::max<int64_t>(size - 1, 0)));
    ShowSelection();
}

void TForm1::FollowChange(const DocumentChange& change) {
    selection_.Follow(change);
    if (const std::optional<int64_t> hit = lastSearch_.Hit()) {
        const bool taken = *hit >= change.at && *hit < change.at + change.removed;
        lastSearch_.MoveHit(taken ? std::nullopt : std::optional<int64_t>(change.Moved(*hit)));
    }
}

// The slider refuses the maximum of an empty file and keeps its own, as an Open of one does.
void TForm1::ShowLength() {
    const int64_t size = state_.FileImage().Size();
    tr1->SetMax(size - 1);
    st1->SetPanelText(1, "Length : " + std::to_string(size));
}
