#include "editor/BookmarkCommands.h"

#include "bookmarks/Anchors.h"
#include "editor/CellNames.h"
#include "editor/Form1.h"
#include "editor/SelectionCommands.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/UiThread.h"
#include "recovery/RecoveryJournal.h"
#include "session/FileSession.h"
#include "storage/Exceptions.h"

#include <algorithm>

namespace {
constexpr const char* kCaption = "Add Bookmark";

// The colours as the user chooses them.
std::vector<std::string> ColourChoices() {
    std::vector<std::string> names;
    for (const std::string_view name : kBookmarkColourNames) {
        std::string shown(name);
        shown[0] = static_cast<char>(shown[0] - 'a' + 'A');
        names.push_back(shown);
    }
    return names;
}
} // namespace

BookmarkCommands::BookmarkCommands(TForm1& form) : form_(form), store_(StateFolderForBookmarks()) {}

THandlerTable BookmarkCommands::Handlers() {
    auto notify = [this](void (BookmarkCommands::*handler)(TObject*)) {
        return THandler(TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); }));
    };
    return {
        {"AddBookmark1Click", notify(&BookmarkCommands::AddBookmark1Click)},
        {"NextBookmark1Click", notify(&BookmarkCommands::NextBookmark1Click)},
        {"PreviousBookmark1Click", notify(&BookmarkCommands::PreviousBookmark1Click)},
        {"Bookmarks1Click", notify(&BookmarkCommands::Bookmarks1Click)},
        {"ExportBookmarks1Click", notify(&BookmarkCommands::ExportBookmarks1Click)},
        {"ImportBookmarks1Click", notify(&BookmarkCommands::ImportBookmarks1Click)},
    };
}

// The bookmark is heard with the cell, never told by its colour alone.
void BookmarkCommands::Attach() {
    TStringGrid& grid = *form_.Grid;
    grid.SetCellBander(
        [this](int col, int row, int character) { return BandAt(col, row, character); });
    grid.SetCellPlacer([this](int col, int row) {
        const WindowState& state = form_.State();
        return AccessibleCellPlace(state.Layout, col, row, state.PageStart, form_.DisplayMode()) +
               Suffix(col, row);
    });
    grid.SetCellNamer([this](int col, int row) {
        const WindowState& state = form_.State();
        return AccessibleCellName(state.Layout, col, row, state.PageStart, form_.DisplayMode()) +
               Suffix(col, row);
    });
}

// The list belongs to the file it was taken on for: another one being read shows none of it.
bool BookmarkCommands::Shown() const {
    return !list_.Empty() && form_.State().File->Serial() == fileSerial_;
}

int BookmarkCommands::BandAt(int col, int row, int character) const {
    const WindowState& state = form_.State();
    if (!Shown() || row < 1 || row > state.Layout.RowsPerPage())
        return TStringGrid::NoBand;
    const bool text = col == state.Layout.TextCol();
    if (!text && !state.Layout.IsByteCell(col, row))
        return TStringGrid::NoBand;
    if (text && character < 0)
        return TStringGrid::BandPerCharacter;
    const int64_t offset =
        state.Layout.CellOffset(state.PageStart, text ? 1 + character : col, row);
    int band = TStringGrid::NoBand;
    list_.Overlapping({offset, 1}, [&](const Bookmark& mark) {
        if (band == TStringGrid::NoBand)
            band = static_cast<int>(mark.colour);
    });
    return band;
}

// ", bookmark Header" for a byte in a bookmark; for the String column, each bookmark its row holds.
std::string BookmarkCommands::Suffix(int col, int row) const {
    const WindowState& state = form_.State();
    if (!Shown() || row < 1 || row > state.Layout.RowsPerPage())
        return {};
    const bool text = col == state.Layout.TextCol();
    if (!text && !state.Layout.IsByteCell(col, row))
        return {};
    const int64_t start = state.Layout.CellOffset(state.PageStart, text ? 1 : col, row);
    const ByteRange range{start, text ? state.Layout.BytesPerRow() : 1};
    std::string names;
    list_.Overlapping(range, [&](const Bookmark& mark) { names += ", bookmark " + mark.name; });
    return names;
}

void BookmarkCommands::TakeOnShownFile() {
    FileSession& file = *form_.State().File;
    if (file.Serial() != fileSerial_)
        TakeOn(file);
}

// A note is the list as it stood at its place among the journal's steps, its anchors left out.
void BookmarkCommands::TakeNote(std::span<const uint8_t> note) {
    try {
        BookmarkFileContents contents =
            ReadBookmarkFile({reinterpret_cast<const char*>(note.data()), note.size()});
        list_.ReplaceAll(std::move(contents.marks));
    } catch (const BookmarkFileError&) {
        return; // a note that cannot be read leaves the bookmarks as they were
    }
    Keep();
    Changed();
}

void BookmarkCommands::PageDrawn() {
    FileSession& file = *form_.State().File;
    if (file.Serial() != fileSerial_ && !form_.Busy())
        TakeOn(file);
    else if (file.Serial() == fileSerial_)
        KeepIfSaved();
}

// The kept list is taken as it is when the file is the one it was kept for, unchanged; else each
// bookmark is looked for by its anchor.
void BookmarkCommands::TakeOn(FileSession& file) {
    fileSerial_ = file.Serial();
    filePath_ = file.Name().Native();
    file.onChangeMade = [this](const DocumentChange& change, ChangeKind kind) {
        const uint64_t before = list_.Revision();
        list_.Follow(change, kind);
        JournalIfBegun();
        if (list_.Revision() != before)
            Changed(); // an overwrite moves none
    };
    file.onGroupMade = [this](GroupEdge edge) { list_.FollowGroup(edge); };
    std::vector<Bookmark> marks;
    keptIdentity_ = {};
    if (!filePath_.empty()) {
        BookmarkStore::Kept kept = store_.Load(filePath_);
        if (!kept.problem.empty())
            RunOnUiThread([problem = kept.problem] { ShowMessage(problem); });
        const FileIdentity now = file.DiskIdentity().value_or(FileIdentity::AtPath(filePath_));
        if (kept.contents) {
            marks = std::move(kept.contents->marks);
            const bool same = kept.contents->file->identity.SameContents(now) &&
                              !kept.contents->file->edited && !file.Doc().Modified();
            if (!same)
                for (Bookmark& mark : marks)
                    FindByAnchor(mark, file.Doc());
            if (same)
                keptIdentity_ = now;
        }
    }
    list_.ReplaceAll(std::move(marks));
    keptRevision_ = list_.Revision();
    Changed();
}

// The list is kept with the anchors the document now gives, as the offsets of the file on disk
// when nothing is unsaved, else as those of the changes, to be checked by their anchors.
void BookmarkCommands::Keep() {
    const FileSession& file = *form_.State().File;
    const Document& document = file.Doc();
    if (document.Modified())
        JournalList(list_.All());
    if (filePath_.empty() || !store_.Usable())
        return;
    std::vector<Bookmark> marks = list_.All();
    for (Bookmark& mark : marks)
        if (mark.Placed())
            TakeAnchor(mark, document);
    const FileIdentity now = file.DiskIdentity().value_or(FileIdentity::AtPath(filePath_));
    const BookmarkedFile kept{filePath_, now, document.Modified()};
    // A list that cannot be kept is told of once, not at every drawing of the page.
    keptRevision_ = list_.Revision();
    keptIdentity_ = kept.edited ? FileIdentity{} : now;
    try {
        store_.Keep(kept, marks);
    } catch (const Exception& error) {
        ShowMessage("The bookmarks of " + file.Name().Display() + " could not be kept.",
                    error.Message() + (error.Reason().empty() ? "" : ": " + error.Reason()));
    }
}

// With unsaved changes the list goes into their journal too, among the steps, so that a recovery
// puts it back on the bytes exactly where they stood.
void BookmarkCommands::JournalList(const std::vector<Bookmark>& marks) {
    FileSession& file = *form_.State().File;
    if (!file.Journal() || file.Journal()->Failed())
        return;
    std::vector<Bookmark> bare = marks;
    for (Bookmark& mark : bare) {
        mark.anchor.clear();
        mark.anchorBefore = 0;
    }
    const std::string note = WriteBookmarkFile(bare);
    file.Journal()->RecordNote({reinterpret_cast<const uint8_t*>(note.data()), note.size()});
}

// A journal begun anew (at the first change after a save, or again after a failure) holds no
// note: where the kept list is not the file's own, the list goes in after the change that began it.
void BookmarkCommands::JournalIfBegun() {
    const RecoveryJournal* journal = form_.State().File->Journal().get();
    const std::string path = journal ? journal->Path() : std::string();
    if (path == lastJournal_)
        return;
    lastJournal_ = path;
    if (journal && !list_.Empty() && !keptIdentity_.Known())
        JournalList(list_.All());
}

// After a save, or an undo back to the saved bytes, the offsets are the file's own again.
void BookmarkCommands::KeepIfSaved() {
    const FileSession& file = *form_.State().File;
    if (filePath_ != file.Name().Native()) {
        filePath_ = file.Name().Native(); // saved under another name: kept under it from now
        keptRevision_ = list_.Revision() + 1;
    }
    if (file.Doc().Modified() || filePath_.empty())
        return;
    // A save that knows what it left gives the file a new identity; the list goes with it.
    const bool saved = file.DiskIdentity() && !(*file.DiskIdentity() == keptIdentity_);
    if (list_.Revision() != keptRevision_ || saved)
        Keep();
}

void BookmarkCommands::Changed() {
    form_.Grid->RedrawBands();
    if (listChanged_)
        listChanged_();
}

void BookmarkCommands::AddBookmark1Click(TObject*) {
    if (!form_.FinishCellEdit())
        return;
    const int64_t size = form_.State().FileImage().Size();
    const ByteRange chosen = form_.Selections().Selected();
    const int64_t cursor = form_.CursorOffset();
    const ByteRange range = !chosen.Empty() ? chosen : ByteRange{cursor, 1};
    if (range.start >= size) {
        ShowMessage("A bookmark needs a byte of the file: put the cursor on one.");
        return;
    }
    const auto name = ModalHost().InputQuery(
        kCaption, "Name:", "Bookmark " + std::to_string(list_.All().size() + 1));
    if (!name)
        return;
    const auto note = ModalHost().InputQuery(kCaption, "Note (may stay empty):", "");
    if (!note)
        return;
    const std::vector<std::string> colours = ColourChoices();
    const auto colour = ModalHost().ChooseName("Colour of the bookmark", colours, colours[0]);
    Bookmark mark;
    mark.offset = range.start;
    mark.length = std::min(range.size, size - range.start);
    mark.name = *name;
    mark.note = *note;
    const auto chosenColour =
        std::find(colours.begin(), colours.end(), colour.value_or(colours[0]));
    mark.colour = static_cast<BookmarkColour>(
        chosenColour == colours.end() ? 0 : chosenColour - colours.begin());
    TakeAnchor(mark, form_.State().FileImage().Doc());
    list_.Add(std::move(mark));
    Keep();
    Changed();
}

void BookmarkCommands::GoTo(uint64_t id) {
    const Bookmark* mark = list_.Find(id);
    if (!mark || !form_.FinishCellEdit())
        return;
    if (!mark->Placed()) {
        ShowMessage("The bookmark \"" + mark->name + "\" is " +
                    (mark->place == BookmarkPlace::PastEnd
                         ? "past the end of the file."
                         : "not found in the file as it now is."));
        return;
    }
    const ByteRange range = mark->Range();
    form_.tr1->SetPosition(range.start);
    form_.Grid->SelectCell(1, 1);
    form_.Selections().ShowSelected(range);
}

void BookmarkCommands::NextBookmark1Click(TObject*) {
    if (const Bookmark* mark = list_.NextAfter(form_.CursorOffset()))
        GoTo(mark->id);
    else
        ShowMessage("No bookmark after the cursor.");
}

void BookmarkCommands::PreviousBookmark1Click(TObject*) {
    if (const Bookmark* mark = list_.PreviousBefore(form_.CursorOffset()))
        GoTo(mark->id);
    else
        ShowMessage("No bookmark before the cursor.");
}

void BookmarkCommands::Bookmarks1Click(TObject*) {
    if (showWindow_)
        showWindow_();
}

void BookmarkCommands::Remove(uint64_t id) {
    if (list_.Remove(id)) {
        Keep();
        Changed();
    }
}

void BookmarkCommands::Rename(uint64_t id, const std::string& name) {
    if (list_.Edit(id, [&](Bookmark& mark) { mark.name = name; }))
        Keep();
}

void BookmarkCommands::SetNote(uint64_t id, const std::string& note) {
    if (list_.Edit(id, [&](Bookmark& mark) { mark.note = note; }))
        Keep();
}

void BookmarkCommands::ExportBookmarks1Click(TObject*) {
    if (list_.Empty()) {
        ShowMessage("There are no bookmarks to export.");
        return;
    }
    const auto path = ModalHost().ChooseSaveFile({});
    if (!path)
        return;
    std::vector<Bookmark> marks = list_.All();
    for (Bookmark& mark : marks)
        if (mark.Placed())
            TakeAnchor(mark, form_.State().FileImage().Doc());
    WriteBookmarkFileAt(path->Native(), marks);
}

// The bookmarks read join the list, each found by its anchor where it has one; a file that is
// damaged or no bookmark file adds none.
void BookmarkCommands::ImportBookmarks1Click(TObject*) {
    const auto path = ModalHost().ChooseOpenFile({});
    if (!path)
        return;
    BookmarkFileContents contents;
    try {
        contents = ReadBookmarkFileAt(path->Native());
    } catch (const BookmarkFileError& error) {
        ShowMessage("Cannot import bookmarks from " + path->Display() + ": " + error.what() + ".");
        return;
    }
    for (Bookmark& mark : contents.marks) {
        FindByAnchor(mark, form_.State().FileImage().Doc());
        list_.Add(std::move(mark));
    }
    Keep();
    Changed();
}
