/*
 * Puts bytes into the document and takes them out, then brings the window back in step with it.
 * Insert Bytes and Delete first give way to work running behind the window, then finish the open
 * cell edit, and only then read the cursor or the selection. Both end in the ReplaceFollowing that
 * takes a function: it changes the document, then updates selection, last hit, length, undo items
 * and cursor in turn. OverwriteFrom changes the document by itself, as one group, and selects what
 * it wrote.
 */
#include "editor/InsertDeleteCommands.h"

#include "document/Document.h"
#include "editor/Form1.h"
#include "editor/OffsetInput.h"
#include "editor/PageGeometry.h"
#include "editor/SelectionCommands.h"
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
// Inserted bytes are held in memory; more than this at once is refused.
constexpr int64_t kMostInserted = int64_t{1} << 30;

// "41", "0x41", "$41": one byte in hexadecimal.
std::optional<uint8_t> ReadFillByte(const std::string& typed) {
    const OffsetInput input = ReadOffsetInput(typed);
    // The range is checked before the cast, which would otherwise cut 0x141 down to 0x41.
    if (input.kind != OffsetInput::Kind::Offset || input.offset > 0xFF)
        return std::nullopt;
    return static_cast<uint8_t>(input.offset);
}
} // namespace

// Each entry holds this object, so the table must not be called once the object is gone.
THandlerTable InsertDeleteCommands::Handlers() {
    return {
        {"InsertMode1Click", TNotifyEvent([this](TObject* s) { InsertMode1Click(s); })},
        {"InsertBytes1Click", TNotifyEvent([this](TObject* s) { InsertBytes1Click(s); })},
        {"Delete1Click", TNotifyEvent([this](TObject* s) { Delete1Click(s); })},
    };
}

WindowState& InsertDeleteCommands::State() const {
    return window_.State();
}

// The mode is the window's own; the item's check only shows it, whatever the menu did to it.
void InsertDeleteCommands::InsertMode1Click(TObject*) {
    insertMode_ = !insertMode_;
    window_.InsertMode1->SetChecked(insertMode_);
    window_.ShowInsertMode();
}

void InsertDeleteCommands::Delete1Click(TObject*) {
    // A deferred command runs again from its start, so it acts on the cursor and selection of that
    // later moment.
    if (window_.Work().Deferred([this] { Delete1Click(nullptr); }))
        return;
    if (!window_.FinishCellEdit())
        return;
    ByteRange range = window_.Selections().Selected();
    // With nothing selected, the byte under the cursor goes. Cutting the range to the document
    // leaves it empty when the cursor is past the last byte or the file is empty, and then no step
    // is made.
    if (range.Empty())
        range = ByteRange{window_.CursorOffset(), 1}.Within({0, State().FileImage().Size()});
    if (!range.Empty())
        ReplaceFollowing(range, {});
}

// The count and the fill byte are asked in turn; the block goes to the document as it is made, so
// that neither the document nor the journal copies it.
void InsertDeleteCommands::InsertBytes1Click(TObject*) {
    if (window_.Work().Deferred([this] { InsertBytes1Click(nullptr); }))
        return;
    if (!window_.FinishCellEdit())
        return;
    const std::optional<int64_t> count = AskInsertCount();
    if (!count)
        return;
    if (const std::optional<uint8_t> fill = AskFillByte())
        InsertFilled(*count, *fill);
}

std::optional<int64_t> InsertDeleteCommands::AskInsertCount() {
    const auto count = ModalHost().InputQuery(
        "Insert Bytes", std::string("Count in ") + kCountForms + ":", insertCountText_);
    if (!count)
        return std::nullopt;
    // Kept before it is checked, so that a refused count is offered again for correction.
    insertCountText_ = *count;
    const OffsetInput input = ReadCountInput(*count);
    if (input.kind != OffsetInput::Kind::Offset || input.offset == 0 ||
        input.offset > kMostInserted) {
        ShowMessage("'" + *count + "' is no count of bytes to insert: type 1 to " +
                    std::to_string(kMostInserted) + " in " + kCountForms + ".");
        return std::nullopt;
    }
    return input.offset;
}

std::optional<uint8_t> InsertDeleteCommands::AskFillByte() {
    const auto fill = ModalHost().InputQuery("Insert Bytes", "Fill byte in hex (00 to FF):", "00");
    if (!fill)
        return std::nullopt;
    const std::optional<uint8_t> byte = ReadFillByte(*fill);
    // A cancel and a refused value both return nothing; the refusal is told here, so the caller
    // need not tell them apart.
    if (!byte)
        ShowMessage("'" + *fill + "' is no byte: type 00 to FF.");
    return byte;
}

void InsertDeleteCommands::InsertAtCursor(std::shared_ptr<const Bytes> bytes) {
    // The cursor can stand past the last byte; the block then goes to the end, so cursor 9 in a
    // file of 5 bytes inserts at 5.
    const int64_t at = std::min(window_.CursorOffset(), State().FileImage().Size());
    ReplaceFollowing({at, 0}, std::move(bytes), false);
}

// A large block is filled behind the window.
void InsertDeleteCommands::InsertFilled(int64_t count, uint8_t fill) {
    const auto size = static_cast<size_t>(count);
    if (count <= BackgroundLimits().copyInOneGo) {
        try {
            // The catch is for the block's own allocation; ReplaceFollowing already translates a
            // failure in the document.
            InsertAtCursor(std::make_shared<const Bytes>(size, fill));
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
        return;
    }
    // The outer pointer is shared by both functions of the job: the worker puts the finished block
    // in it and the closing function takes it out.
    auto bytes = std::make_shared<std::shared_ptr<const Bytes>>();
    window_.Work().ShowProgress("Making the bytes %p%", 0, 1);
    window_.Work().copy = std::make_unique<TBackgroundJob>(
        [size, fill, bytes](TBackgroundJob::TWorker&) {
            *bytes = std::make_shared<const Bytes>(size, fill);
        },
        [](int64_t) {},
        [this, bytes](const std::exception_ptr& error) {
            // The slot is emptied before the waiting commands run, since one of them may be
            // another large insert that puts its own job there.
            window_.Work().copy.reset();
            window_.Work().HideProgress();
            std::exception_ptr failed = error;
            if (!failed) {
                try {
                    // The cursor is read only now, so the block lands where the cursor stands when
                    // the filling ends.
                    InsertAtCursor(*bytes);
                } catch (...) {
                    // Held back rather than let out, so that the block is still dealt with and the
                    // waiting commands still run before the error is raised.
                    failed = std::current_exception();
                }
            }
            ReleaseUntaken(*bytes);
            window_.Work().RunWaiting();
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
void InsertDeleteCommands::ReplaceFollowing(ByteRange range, std::span<const uint8_t> bytes,
                                            bool selectPut) {
    ReplaceFollowing([&](Document& document) { return document.Replace(range, bytes); }, selectPut);
}

void InsertDeleteCommands::ReplaceFollowing(ByteRange range,
                                            std::shared_ptr<const std::vector<uint8_t>> bytes,
                                            bool selectPut) {
    // The function moves the block away, so it may be called only once.
    ReplaceFollowing(
        [&](Document& document) { return document.ReplaceAdopting(range, std::move(bytes)); },
        selectPut);
}

void InsertDeleteCommands::ReplaceFollowing(const std::function<DocumentChange(Document&)>& replace,
                                            bool selectPut) {
    // Read before the change, because Moved turns an old offset into a new one.
    const int64_t cursor = window_.CursorOffset();
    DocumentChange change;
    try {
        // If this raises, nothing below runs, and the selection, panels and undo items stay as
        // they were.
        change = replace(State().FileImage().Doc());
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    State().File->Steps().Made(false);
    FollowChange(change);
    if (selectPut)
        window_.Selections().Select(change.After());
    // MovePageTo clamps to the slider's range, so the range must fit the new size before the
    // cursor is placed.
    ShowLength();
    window_.UpdateUndoItems();
    const int64_t size = State().FileImage().Size();
    // Deleting the last of 8 bytes leaves 7, so the cursor is held to offset 6. The inner max
    // keeps the upper bound at 0 for an empty file, as clamp needs it no lower than the lower
    // bound.
    window_.Selections().PutCursorOn(std::clamp<int64_t>(
        selectPut ? change.at : change.Moved(cursor), 0, std::max<int64_t>(size - 1, 0)));
    window_.Selections().ShowSelection();
}

void InsertDeleteCommands::FollowChange(const DocumentChange& change) {
    window_.Selections().Follow(change);
    if (const std::optional<int64_t> hit = window_.LastFind().Hit()) {
        // Removing 4 bytes at 8 drops a hit that starts at 8 to 11, while one at 12 moves along. A
        // pure insert removes nothing, so it never drops the hit.
        const bool taken = *hit >= change.at && *hit < change.at + change.removed;
        window_.LastFind().MoveHit(taken ? std::nullopt
                                         : std::optional<int64_t>(change.Moved(*hit)));
    }
}

// The slider refuses the maximum of an empty file and keeps its own, as an Open of one does.
void InsertDeleteCommands::ShowLength() {
    const int64_t size = State().FileImage().Size();
    window_.tr1->SetMax(size - 1);
    window_.st1->SetPanelText(1, "Length : " + std::to_string(size));
}

void InsertDeleteCommands::OverwriteFrom(int64_t at,
                                         std::shared_ptr<const std::vector<uint8_t>> bytes) {
    Document& document = State().FileImage().Doc();
    // Taken now, since the block is moved away before the selection needs its length.
    const auto count = static_cast<int64_t>(bytes->size());
    const int64_t before = document.Size();
    try {
        document.BeginGroup();
        // Ends the group on leaving the block, also when a replace raises.
        struct Grouped {
            Document& document;
            ~Grouped() { document.EndGroup(); }
        } grouped{document};
        // With 10 bytes and a start of 12, two zeros fill the gap first.
        if (at > document.Size()) {
            const std::vector<uint8_t> gap(static_cast<size_t>(at - document.Size()), 0);
            document.Replace({document.Size(), 0}, gap);
        }
        // Only bytes that exist are replaced and the rest extend the file: 4 bytes at 8 in a file
        // of 10 replace 2 and add 2, making 12.
        document.ReplaceAdopting({at, std::min(count, document.Size() - at)}, std::move(bytes));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    State().File->Steps().Made(false);
    if (document.Size() != before)
        ShowLength();
    window_.Selections().Select({at, count});
    window_.UpdateUndoItems();
    window_.Selections().PutCursorOn(at);
    window_.Selections().ShowSelection();
}
