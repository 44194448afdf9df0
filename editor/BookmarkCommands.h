// Bookmarks and notes, beyond the design: Edit > Add Bookmark..., Next and Previous Bookmark,
// View > Bookmarks, File > Export Bookmarks... and Import Bookmarks..., the bands in the grid,
// and the list kept per file in the state folder. The main window owns one; it works the window
// through its public face.
#pragma once

#include "bookmarks/BookmarkList.h"
#include "bookmarks/BookmarkStore.h"
#include "platform/Form.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class TForm1;
class FileSession;

class BookmarkCommands {
public:
    explicit BookmarkCommands(TForm1& form);
    BookmarkCommands(const BookmarkCommands&) = delete;
    BookmarkCommands& operator=(const BookmarkCommands&) = delete;

    THandlerTable Handlers();
    // Once the window's description is loaded: the grid's bands and what a screen reader hears.
    void Attach();
    // Each drawing of the page: a file shown for the first time takes on its kept bookmarks, and
    // a list that now matches the file on disk is kept.
    void PageDrawn();
    // Before the recovery replays a journal onto the file shown: its bookmarks are taken on, to
    // follow the steps; each Note of the journal then puts the list in place as it stood there.
    void TakeOnShownFile();
    void TakeNote(std::span<const uint8_t> note);

    const BookmarkList& List() const { return list_; }
    // What View > Bookmarks shows, and what hears of every change of the list; nullptr for none.
    void SetWindow(std::function<void()> show) { showWindow_ = std::move(show); }
    void SetOnListChanged(std::function<void()> changed) { listChanged_ = std::move(changed); }
    // The window's edits: each is kept at once.
    void GoTo(uint64_t id);
    void Remove(uint64_t id);
    void Rename(uint64_t id, const std::string& name);
    void SetNote(uint64_t id, const std::string& note);

private:
    void AddBookmark1Click(TObject* Sender);
    void NextBookmark1Click(TObject* Sender);
    void PreviousBookmark1Click(TObject* Sender);
    void Bookmarks1Click(TObject* Sender);
    void ExportBookmarks1Click(TObject* Sender);
    void ImportBookmarks1Click(TObject* Sender);

    void TakeOn(FileSession& file);
    void Keep();
    void JournalList(const std::vector<Bookmark>& marks);
    void JournalIfBegun();
    void KeepIfSaved();
    void Changed();
    bool Shown() const;
    int BandAt(int col, int row, int character) const;
    std::string Suffix(int col, int row) const;

    TForm1& form_;
    BookmarkList list_;
    BookmarkStore store_;
    int64_t fileSerial_ = -1;
    std::string filePath_;
    // The list and the file as they were last kept.
    uint64_t keptRevision_ = 0;
    FileIdentity keptIdentity_;
    // The path of the journal the list last went into, to tell one begun anew.
    std::string lastJournal_;
    std::function<void()> showWindow_;
    std::function<void()> listChanged_;
};
