// Find Bytes and find again (F3, Shift+F3), and the one way the image is searched: a command group
// beside the main window. Its searches go on from the last hit or from the cell cursor, beside
// the designed Search, which keeps its own start.
#pragma once

#include "document/ByteRange.h"
#include "platform/Form.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

class TForm1;
struct WindowState;
struct BytePattern;
struct NeedleSearch;

class FindCommands {
public:
    explicit FindCommands(TForm1& window) : window_(window) {}

    THandlerTable Handlers();
    // Tells a screen reader where a search's hit is ("Found at offset 1F4"), since the focus may
    // stay in the search window while the page moves to it.
    void AnnounceHit(int64_t offset);
    // The dialog that Edit > Find Bytes shows; not owned. Setting it forgets what the last one
    // asked to hear of its search's end.
    void SetFindBytesDialog(TForm* dialog);
    // Find Bytes' search: pattern after the cell cursor (forward) or before it; a hit is shown as
    // Find Next shows one, a miss is told. A pending cell edit is written back first. A large
    // image is searched behind the window; ended runs once the search is over and its result
    // shown, whichever way it went.
    void FindPatternFromCursor(const BytePattern& pattern, bool forward,
                               std::function<void()> ended);
    using FindRecord = std::function<void(std::optional<int64_t> hit)>;
    // The one way the image is searched: search runs at once, or behind the window when the
    // image is large (the commands that change the image wait meanwhile, and Escape cancels);
    // found hears its hit, or nothing, once it is known. A search that cannot read the image
    // says why, one that Escape stopped says nothing, and failed hears that it ended so of
    // either. progressed hears of each step behind the window.
    void Find(const NeedleSearch& search, FindRecord found, std::function<void()> failed = {},
              std::function<void()> progressed = {});
    // A search window shown over the page is moved off the rows of the hit it found.
    void KeepDialogsClear(ByteRange hit);

private:
    void FindBytes1Click(TObject* Sender);
    void FindNext1Click(TObject* Sender);
    void FindPrevious1Click(TObject* Sender);
    void FindAgain(bool forward);
    // Runs search, behind the window when the image is large, then gives record its hit and
    // shows it.
    void RunFind(const NeedleSearch& search, FindRecord record);
    void FindEnded(const FindRecord& record, std::optional<int64_t> hit, int64_t length);
    void SearchFailed(const std::exception_ptr& error, const std::function<void()>& failed);
    // Moves the page so that hit is its start and selects the hit; "Not found." when there is
    // no hit.
    void ShowFound(std::optional<int64_t> hit, int64_t length);

    WindowState& State() const;

    TForm1& window_;
    TForm* findBytesDialog_ = nullptr;
    std::function<void()> findEnded_;
};
