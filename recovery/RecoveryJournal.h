// Writes a document's journal as the user changes it: each step copied at once into the file's
// pages, mapped into memory, so that a killed process leaves it whole in the system's cache at the
// cost of a copy and no call to the system, and made durable by a worker within a fraction of a
// second of the last change, in batches, so that typing never waits for the disk.
#pragma once

#include "document/Document.h"
#include "recovery/JournalFormat.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

struct JournalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RecoveryJournal {
public:
    // The longest a written step waits for its fsync, the fsync's own time aside.
    static constexpr std::chrono::milliseconds kSyncDelay{200};

    // Creates the journal at path (which must not exist yet), owner-only, and writes header.
    // Raises JournalError when it cannot.
    RecoveryJournal(std::string path, const JournalHeader& header);
    // Makes what was written durable and closes the journal; the file stays for a recovery.
    ~RecoveryJournal();
    RecoveryJournal(const RecoveryJournal&) = delete;
    RecoveryJournal& operator=(const RecoveryJournal&) = delete;

    // Records a change document has just made, reading its inserted bytes from document.
    void Record(const Document& document, const DocumentChange& change, ChangeKind kind);
    void RecordGroup(GroupEdge edge);
    // Records that the steps so far are saved as saved, and makes it durable before returning:
    // a save calls it before its new bytes replace the old, from the thread it runs on, while
    // nothing changes the document.
    void RecordSaved(const SavedFile& saved);
    // Records a Note: what is kept beside the bytes as it stands after the steps so far.
    void RecordNote(std::span<const uint8_t> note);
    // Returns once everything written is on disk.
    void Flush();
    // Closes the journal and takes its file away: the changes it holds need no recovery.
    void Remove();

    const std::string& Path() const { return path_; }
    // A write failed (the disk is full, say): nothing more is written, and what was is kept.
    bool Failed() const { return failed_.load(); }
    // What failed, in words; empty while nothing has.
    std::string Problem() const;
    // told runs once, at the first failure, on the thread that met it: the window's, or the
    // worker's while a large change is written.
    void SetOnFailure(std::function<void()> told);
    // How many records (the header's among them) were written, and how many of them are known
    // to be on disk.
    uint64_t WrittenRecords() const;
    uint64_t SyncedRecords() const;

private:
    void Append(std::span<const uint8_t> record);
    // Copies record (and tail after it) behind the last one; false when the file cannot grow to
    // hold it.
    bool Put(std::span<const uint8_t> record, std::span<const uint8_t> tail = {});
    bool Reserve(size_t size);
    bool Map(size_t size);
    void SyncLoop();
    void Fail(int error, std::unique_lock<std::mutex>& lock);
    void StopWorker();

    std::string path_;
    int fd_ = -1;
    // The file's pages, mapped: the records fill them from the front, and the rest is room set
    // aside on the disk (zeros, which the reader takes for the end), so that a full disk refuses a
    // growth rather than faulting a copy. Only one thread copies into them at a time: the window's
    // while nothing is queued, else the worker.
    uint8_t* map_ = nullptr;
    size_t mapped_ = 0;
    size_t end_ = 0;
    std::atomic<bool> failed_{false};
    std::string problem_;
    std::function<void()> onFailure_;
    // Records a large change made: its bytes copied, or shared when the document was handed
    // them, and sealed and written by the worker, so that the window does not wait for them.
    // While any wait, later records join them, in order.
    struct Queued {
        std::vector<uint8_t> record;
        bool sealed = true;
        journal::RecordKind kind = journal::RecordKind::Replace;
        int64_t at = 0;
        int64_t removed = 0;
        // The inserted bytes when record holds only what goes in front of them.
        Document::SharedBytes shared{};
        std::span<const uint8_t> inserted{};
        // A part of a change framed by a StepBegin and a StepEnd (whose removed holds the
        // change's size, and whose checksum the worker fills in).
        bool framed = false;
    };
    unsigned long changeCrc_ = 0; // of the framed change's parts written so far
    std::deque<Queued> queue_;
    void WriteQueued(std::unique_lock<std::mutex>& lock);
    int groupDepth_ = 0;
    // The replay's own count of the steps it may undo and redo, kept as the reader keeps it, so
    // that a large undo or redo of a step this journal holds is written without its bytes.
    int64_t undoable_ = 0;
    int64_t redoable_ = 0;
    bool groupCounted_ = false;
    // Whether the step being recorded is one the replay makes as the undo or redo it is.
    bool ReplaysAsItself(journal::RecordKind kind);
    // The parts of a change of kind, each at most a record's bytes, framed by a StepBegin and a
    // StepEnd when framed: a large change's queued for the worker, a small one's written here.
    void QueueParts(const Document& document, const DocumentChange& change,
                    journal::RecordKind kind, bool framed);
    void WriteParts(const Document& document, const DocumentChange& change,
                    journal::RecordKind kind);
    std::vector<uint8_t> record_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t written_ = 0;
    uint64_t synced_ = 0;
    bool stop_ = false;
    bool idle_ = false; // the worker waits for a step to sync, not resting after a sync
    std::thread worker_;
};
