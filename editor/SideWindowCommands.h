// View > Inspector and Edit > Checksums of Selection: the editor's side of the windows beside it,
// a command group of the main window. The windows are handed in from outside with what shows them.
#pragma once

#include "document/ByteRange.h"
#include "platform/Form.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TForm1;
struct WindowState;
struct ChecksumSet;

class SideWindowCommands {
public:
    explicit SideWindowCommands(TForm1& window) : window_(window) {}

    THandlerTable Handlers();
    using CursorWatch = std::function<void(std::optional<int64_t> offset)>;
    // What View > Inspector shows, and what hears the cursor's byte (none off the bytes) each
    // time the cursor's place is shown; nullptr for none.
    void SetInspector(std::function<void()> show, CursorWatch follow);
    // The inspector, when one follows the cursor, hears of its byte.
    void FollowCursor(std::optional<int64_t> offset) const {
        if (cursorWatch_)
            cursorWatch_(offset);
    }
    bool FollowsCursor() const { return static_cast<bool>(cursorWatch_); }
    // A value typed in the inspector: bytes over the document from at on, in insert mode too, as
    // one step with its marks, after a pending cell edit is written back.
    void OverwriteValue(int64_t at, std::vector<uint8_t> bytes);
    // What shows the checksums of Edit > Checksums of Selection; nullptr for none.
    using ChecksumsShow = std::function<void(ByteRange range, const ChecksumSet& sums)>;
    void SetChecksumsShow(ChecksumsShow show) { checksumsShow_ = std::move(show); }

private:
    void Inspector1Click(TObject* Sender);
    void Checksums1Click(TObject* Sender);

    WindowState& State() const;

    TForm1& window_;
    std::function<void()> showInspector_;
    CursorWatch cursorWatch_;
    ChecksumsShow checksumsShow_;
};
