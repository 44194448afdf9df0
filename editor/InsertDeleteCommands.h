// Insert mode, Insert Bytes and Delete: bytes put in and taken out, and written over from an
// offset on; a command group beside the main window. After each, the length panel, the slider's
// range and the page follow the document, and the cursor, the selection and the last hit follow
// their bytes.
#pragma once

#include "document/ByteRange.h"
#include "platform/Form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Document;
class TForm1;
struct WindowState;
struct DocumentChange;

class InsertDeleteCommands {
public:
    explicit InsertDeleteCommands(TForm1& window) : window_(window) {}

    THandlerTable Handlers();
    // Whether a typed byte and a paste are put in before the cursor's byte rather than over it.
    bool InsertMode() const { return insertMode_; }
    // Puts bytes in place of range as one step that may change the length; with selectPut the
    // bytes put in are selected and the cursor goes to them, else the cursor follows its byte.
    void ReplaceFollowing(ByteRange range, std::span<const uint8_t> bytes, bool selectPut = false);
    // The same, with bytes the document may keep as they are.
    void ReplaceFollowing(ByteRange range, std::shared_ptr<const std::vector<uint8_t>> bytes,
                          bool selectPut);
    // Writes bytes from at on as one step, growing the image past its end as needed; they are
    // selected and the cursor goes to them.
    void OverwriteFrom(int64_t at, std::shared_ptr<const std::vector<uint8_t>> bytes);
    // The selection and the last hit follow their bytes through change.
    // Makes replace's change of the document as one step that may change the length: the length
    // panel, the slider's range, the page, the selection and the last hit follow it, the cursor
    // following its byte, or going to the bytes put in (selected, with selectPut).
    void ReplaceFollowing(const std::function<DocumentChange(Document&)>& replace, bool selectPut);
    void FollowChange(const DocumentChange& change);
    // The length panel and the slider's range follow the document's size.
    void ShowLength();

private:
    using Bytes = std::vector<uint8_t>;
    void InsertMode1Click(TObject* Sender);
    void InsertBytes1Click(TObject* Sender);
    void Delete1Click(TObject* Sender);
    // The count and the fill byte of Insert Bytes, asked in turn; nothing when either is
    // cancelled or refused.
    std::optional<int64_t> AskInsertCount();
    std::optional<uint8_t> AskFillByte();
    // The block of count fill bytes goes in at the cursor; a large one is made behind the window.
    void InsertFilled(int64_t count, uint8_t fill);
    void InsertAtCursor(std::shared_ptr<const Bytes> bytes);

    WindowState& State() const;

    TForm1& window_;
    std::string insertCountText_ = "1";
    bool insertMode_ = false;
};
