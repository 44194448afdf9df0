// One opened file: its document and the bytes under it (read into memory, or read from disk as
// needed), its name and identity, its recovery journal and its watch. It saves, recovers and lets
// its changes go; what a window shows of it (the page, the cursor, the view) is the window's.
#pragma once

#include "document/FileIdentity.h"
#include "recovery/JournalReader.h"
#include "session/FileWatcher.h"
#include "session/TypedGrowthSteps.h"
#include "storage/FilePath.h"
#include "storage/SafeSave.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class FileBlockSource;
class MemorySource;
class Document;
class RecoveryJournal;
struct DocumentChange;
enum class ChangeKind : uint8_t;
enum class GroupEdge : uint8_t;

// What a save did: the file as the save left it, and what the user should hear of a file it
// could not keep all of (empty when it kept all).
struct SaveOutcome {
    FileIdentity saved;
    std::string notice;
};

// What a recovery made of a journal's changes.
struct RecoverOutcome {
    bool read = false; // false: the journal is damaged, and kept as it is
    int64_t applied = 0;
    // What could not be recovered, in words; empty when everything was.
    std::string unrecovered;
};

class FileSession {
public:
    // An empty document of no file, as a window starts with; bytes, when given, are the file's as
    // read from disk (a load may still be filling them), and the document begins as them.
    explicit FileSession(const SessionServices& services,
                         std::shared_ptr<MemorySource> bytes = nullptr);
    // The document of a file read from disk as its bytes are needed.
    FileSession(const SessionServices& services, std::shared_ptr<FileBlockSource> onDisk);
    ~FileSession();
    FileSession(const FileSession&) = delete;
    FileSession& operator=(const FileSession&) = delete;

    Document& Doc() const { return *document_; }
    const std::shared_ptr<Document>& SharedDocument() const { return document_; }
    // The path chosen by the last Open or Save As; empty for a document of no file.
    const TFilePath& Name() const { return name_; }
    // Names the file this session was opened from. stamp is the file as it stood when it was
    // opened, now as it stood once read: it is the file whose bytes the document holds only when
    // the two agree. The watch starts from stamp.
    void Opened(const TFilePath& path, const FileIdentity& stamp, const FileIdentity& now);
    // Whether the unchanged bytes are read from disk as they are needed.
    bool ReadOnDemand() const { return onDemand_ != nullptr; }
    // The bytes held in memory, for a load that fills them; none for a file read on demand.
    const std::shared_ptr<MemorySource>& Loaded() const { return loaded_; }
    // The size of the file read on demand as it was opened.
    int64_t SourceSize() const;
    // Whether another program wrote to the file read on demand: nothing more is read or saved
    // from it.
    bool SourceChanged() const;
    FileWatcher& Watch() { return *watch_; }
    // Which steps grew the document by typing past its end.
    TypedGrowthSteps& Steps() { return steps_; }
    // The file as it stood when the document last read or wrote it; none when unknown.
    const std::optional<FileIdentity>& DiskIdentity() const { return diskIdentity_; }
    // How many changes, undos and redos the document has had, so that what was found in it can
    // tell it is out of date.
    uint64_t ChangesMade() const { return changesMade_; }
    // Tells sessions apart, so that an edit made on one never lands in another.
    int64_t Serial() const { return serial_; }

    // The file at path as the document last read or wrote it, or unknown.
    FileIdentity OpenedFileAt(const TFilePath& path) const;
    // Writes the document to path, as a save behind the window runs it too: nothing may change
    // the document meanwhile. Raises what SaveDocument raises; Saved then takes the outcome in.
    using SaveWork = std::function<SaveOutcome(const TSaveProgress& progress)>;
    SaveWork SaveTo(const TFilePath& path) const;
    // The document was written to path: it is the file named now, its changes are saved, and
    // the file as the save left it is the one watched.
    void Saved(const TFilePath& path, const FileIdentity& saved);
    // Makes the unsaved changes that journalPath keeps again on the document, as unsaved and
    // undoable steps; the old journal goes once this session's own holds them all.
    // note reads each note the journal keeps among its steps.
    RecoverOutcome Recover(const std::string& journalPath, const NoteReader& note = {});

    // The recovery journal of the changes made since the file was opened or saved: started at
    // its first change (of a document of no file too), never for one left unchanged.
    // Told once, when the changes cannot be kept for recovery, at once, on the UI thread; and
    // once more when they are kept again.
    std::function<void(const std::string& problem)> onJournalProblem;
    std::function<void()> onJournalKeptAgain;
    // Told of every change and group edge of the document once the journal has it, for what
    // follows the bytes (the bookmarks); nullptr for none.
    std::function<void(const DocumentChange& change, ChangeKind kind)> onChangeMade;
    std::function<void(GroupEdge edge)> onGroupMade;
    // Whether a problem was told and the changes have not been kept since.
    bool JournalNotKept() const { return problemTold_; }
    // The journal this session writes, if any; shared with a save behind the window, which
    // records in it that the changes are saved.
    const std::shared_ptr<RecoveryJournal>& Journal() const { return journal_; }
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
    // The session ends: with keepChanges its journal is let go, to be recovered later (its path
    // returned), else the changes are given up with it.
    std::optional<std::string> Close(bool keepChanges);

private:
    FileSession(const SessionServices& services, std::shared_ptr<Document> document,
                std::shared_ptr<MemorySource> bytes, std::shared_ptr<FileBlockSource> onDisk);
    void Record(const DocumentChange& change, ChangeKind kind);
    void RecordGroup(GroupEdge edge);
    bool StartJournal();
    FileIdentity JournaledFile() const;
    void HearJournalFailures();
    void StopJournal();
    void TellProblem(const std::string& problem);
    // A failure the journal's worker met, heard on the UI thread.
    void JournalFailed(const RecoveryJournal* failed);
    bool Resume();

    std::shared_ptr<Document> document_;
    TFilePath name_;
    std::shared_ptr<MemorySource> loaded_;
    // The file the document reads its unchanged bytes from, when it was not read into memory.
    std::shared_ptr<FileBlockSource> onDemand_;
    std::function<void(std::function<void()>)> runOnUiThread_;
    std::unique_ptr<FileWatcher> watch_;
    TypedGrowthSteps steps_;
    const int64_t serial_;
    std::shared_ptr<RecoveryJournal> journal_;
    // The file as it stood when it was read or written, which the journal names.
    std::optional<FileIdentity> diskIdentity_;
    uint64_t changesMade_ = 0;
    bool journalRefused_ = false;
    bool problemTold_ = false;
    bool resuming_ = false;
    // The size of the file the journal names, which a journal begun again replaces whole.
    int64_t journalBase_ = 0;
    int groupDepth_ = 0; // the document's groups open, told as their edges
    std::chrono::steady_clock::time_point lastResume_{};
    // Gone with the session, so that a failure heard after it goes reaches nothing.
    std::shared_ptr<FileSession*> self_ = std::make_shared<FileSession*>(this);

    friend void ReleaseBehind(std::unique_ptr<FileSession> session);
};

// Lets session go without stalling the window: a large document is freed behind it.
void ReleaseBehind(std::unique_ptr<FileSession> session);
