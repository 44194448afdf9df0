// One file as the window holds it: its image and name, the bytes read from disk, the watch on it,
// the last search over it, and what the window showed of it. Open, a cancelled load, a reload and
// a failed Open swap one of these for another.
#pragma once

#include "editor/ImageStream.h"
#include "editor/StepKinds.h"
#include "find/LastSearch.h"
#include "recovery/JournalFormat.h"
#include "storage/FilePath.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FileBlockSource;
class MemorySource;
class Document;
class RecoveryJournal;
class TFileWatch;
struct DocumentChange;
enum class ChangeKind : uint8_t;
enum class GroupEdge : uint8_t;

// What the window showed of a file when another took its place, to be shown again as it was, the
// last search with it.
struct WindowShown {
    LastSearch lastSearch;
    int64_t pageStart = 0;
    int64_t sliderMax = 0;
    int64_t sliderPosition = 0;
    std::vector<std::string> panels;
    bool saveEnabled = false;
    bool saveAsEnabled = false;
};

struct EditedFile {
    // An empty image of no file, as the window starts with; bytes, when given, are the file's as
    // read from disk (a load may still be filling them), and the image begins as them.
    explicit EditedFile(std::shared_ptr<MemorySource> bytes = nullptr);
    // The image of a file read from disk as its bytes are needed.
    explicit EditedFile(std::shared_ptr<FileBlockSource> onDisk);
    ~EditedFile();
    EditedFile(const EditedFile&) = delete;
    EditedFile& operator=(const EditedFile&) = delete;

    ImageStream FileImage;
    TFilePath FileName;
    std::shared_ptr<MemorySource> loaded;
    // The file the image reads its unchanged bytes from, when it was not read into memory.
    std::shared_ptr<FileBlockSource> onDemand;
    std::unique_ptr<TFileWatch> watch;
    WindowShown shown;
    StepKinds steps;
    // Tells files apart, so that an edit made on one never lands in another.
    const int64_t serial;
    // How many changes, undos and redos the image has had, so that what was found in it can tell
    // it is out of date.
    uint64_t changesMade = 0;

    // The recovery journal of the changes made since the file was opened or saved: started at
    // its first change (of a document of no file too), never for one left unchanged.
    // Shared with a save behind the window, which records in it that the changes are saved.
    std::shared_ptr<RecoveryJournal> journal;
    // The file as it stood when it was read or written, which the journal names.
    std::optional<FileIdentity> diskIdentity;
    // Told once, when the changes to this file cannot be kept for recovery, at once, on the UI
    // thread; and once more when they are kept again.
    std::function<void(const std::string& problem)> onJournalProblem;
    std::function<void()> onJournalKeptAgain;
    // Whether a problem was told and the changes have not been kept since.
    bool JournalNotKept() const { return problemTold_; }
    // The changes need no recovery any more (saved, or dropped by the user's choice): the
    // journal goes, and the next change begins a new one.
    void DropJournal();
    // Makes everything the journal holds durable now.
    void FlushJournal();
    // Whether a journal holds every change made.
    bool JournalWhole() const;
    // Lets the journal go, durable, with the changes in it, to be recovered later: its path, or
    // nothing when there is none. The next change begins a new one.
    std::optional<std::string> LetJournalGo();

private:
    EditedFile(std::shared_ptr<Document> document, std::shared_ptr<MemorySource> bytes,
               std::shared_ptr<FileBlockSource> onDisk);
    void Journal(const DocumentChange& change, ChangeKind kind);
    void JournalGroup(GroupEdge edge);
    bool StartJournal();
    void StopJournal();
    void TellProblem(const std::string& problem);
    // A failure the journal's worker met, heard on the UI thread.
    void JournalFailed(const RecoveryJournal* failed);
    bool Resume();
    bool journalRefused_ = false;
    bool problemTold_ = false;
    bool resuming_ = false;
    // The size of the file the journal names, which a journal begun again replaces whole.
    int64_t journalBase_ = 0;
    int groupDepth_ = 0; // the document's groups open, told as their edges
    std::chrono::steady_clock::time_point lastResume_{};
    // Gone with the file, so that a failure heard after it goes reaches nothing.
    std::shared_ptr<EditedFile*> self_ = std::make_shared<EditedFile*>(this);
};

// Lets file go without stalling the window: a large image is freed behind it.
void ReleaseBehind(std::unique_ptr<EditedFile> file);
