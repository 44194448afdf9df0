#include "recovery/RecoveryJournal.h"

#include "recovery/JournalRecords.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace {
// A change with more inserted bytes than this is written by the worker.
constexpr size_t kQueuedBytes = size_t{256} << 10;
// The room set aside grows with the journal, by at least the first and at most the last, so that
// growing is rare and a large change sets aside little more than it needs.
constexpr size_t kFirstRoom = size_t{64} << 10;
constexpr size_t kMostRoom = size_t{16} << 20;

size_t RoundUp(size_t size, size_t step) {
    return (size + step - 1) / step * step;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void SyncFolder(const std::string& path) {
    const int folder = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
    return true;
}
} // namespace

RecoveryJournal::RecoveryJournal(std::string path, const JournalHeader& header)
    : path_(std::move(path)) {
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw JournalError("cannot create " + path_ + ": " + std::strerror(errno));
    const std::vector<uint8_t> preamble = journal::EncodePreamble(header);
    if (!WriteAll(fd_, preamble.data(), preamble.size()) || !Reserve(preamble.size())) {
        const std::string error = std::strerror(errno);
        if (map_)
            munmap(map_, mapped_);
        close(fd_);
        unlink(path_.c_str());
        throw JournalError("cannot write " + path_ + ": " + error);
    }
    end_ = preamble.size();
    written_ = 1;
    worker_ = std::thread([this] { SyncLoop(); });
}

RecoveryJournal::~RecoveryJournal() {
    if (fd_ < 0)
        return;
    StopWorker();
    // The room left over goes, so that the journal kept ends at its last record.
    munmap(map_, mapped_);
    (void)ftruncate(fd_, static_cast<off_t>(end_));
    fdatasync(fd_);
    close(fd_);
}

// A limit on the size of files (ulimit -f) or a disk nearly full may refuse the room wanted yet
// allow what is needed: then the journal grows a page at a time.
bool RecoveryJournal::Reserve(size_t needed) {
    if (needed <= mapped_)
        return true;
    const size_t room = std::clamp(mapped_, kFirstRoom, kMostRoom);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (const size_t size :
         {RoundUp(needed + room, kFirstRoom), RoundUp(needed, std::min(page, kFirstRoom))}) {
        // Blocks set aside, not a file merely made longer: a copy into a page that has none
        // would end the program when the disk is full.
        const int error =
            posix_fallocate(fd_, static_cast<off_t>(mapped_), static_cast<off_t>(size - mapped_));
        if (error == 0)
            return Map(size);
        errno = error;
        if (error != EFBIG && error != ENOSPC && error != EDQUOT)
            return false;
    }
    return false;
}

bool RecoveryJournal::Map(size_t size) {
    void* map = map_ ? mremap(map_, mapped_, size, MREMAP_MAYMOVE)
                     : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED)
        return false;
    map_ = static_cast<uint8_t*>(map);
    mapped_ = size;
    return true;
}

// Room for a record's prefix is always left over, so that the zeros after the last record are
// never too few to be told from a record cut short.
bool RecoveryJournal::Put(std::span<const uint8_t> record, std::span<const uint8_t> tail) {
    if (!Reserve(end_ + record.size() + tail.size() + journal::kRecordPrefix))
        return false;
    std::memcpy(map_ + end_, record.data(), record.size());
    if (!tail.empty())
        std::memcpy(map_ + end_ + record.size(), tail.data(), tail.size());
    end_ += record.size() + tail.size();
    return true;
}

void RecoveryJournal::StopWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

// The first sync also makes the journal's name durable in its folder; after each, the worker
// rests for the delay, so that the steps written meanwhile share the next one.
void RecoveryJournal::SyncLoop() {
    bool named = false;
    std::unique_lock lock(mutex_);
    while (true) {
        idle_ = true;
        wake_.wait(lock, [this] { return stop_ || written_ > synced_ || !queue_.empty(); });
        idle_ = false;
        WriteQueued(lock);
        if (stop_)
            return;
        const uint64_t target = written_;
        lock.unlock();
        fdatasync(fd_);
        if (!named) {
            SyncFolder(path_);
            named = true;
        }
        lock.lock();
        synced_ = std::max(synced_, target);
        // Resting, it is woken by nothing but the end or a large change to write: the steps
        // written meanwhile wait for the next sync, and typing pays no wake-up.
        wake_.wait_for(lock, kSyncDelay, [this] { return stop_ || !queue_.empty(); });
    }
}

// Each queued record leaves the queue only once it is written, so that a record appended
// meanwhile joins the queue behind it rather than passing it.
void RecoveryJournal::WriteQueued(std::unique_lock<std::mutex>& lock) {
    while (!queue_.empty()) {
        Queued& queued = queue_.front();
        lock.unlock();
        if (queued.kind == journal::RecordKind::StepEnd) {
            queued.record = journal::EncodeStepEdge(journal::RecordKind::StepEnd, queued.removed,
                                                    static_cast<uint32_t>(changeCrc_));
            changeCrc_ = crc32(0L, Z_NULL, 0);
        } else if (queued.shared) {
            journal::SealStepHead(std::span(queued.record).first<journal::kStepHead>(), queued.kind,
                                  queued.at, queued.removed, queued.inserted);
        } else if (!queued.sealed) {
            journal::SealStep(queued.record, queued.kind, queued.at, queued.removed);
        }
        if (queued.framed) {
            const std::span<const uint8_t> bytes =
                queued.shared ? queued.inserted
                              : std::span<const uint8_t>(queued.record).subspan(journal::kStepHead);
            changeCrc_ = crc32_z(changeCrc_, bytes.data(), bytes.size());
        }
        const bool written = !failed_ && Put(queued.record, queued.inserted);
        const int error = errno;
        lock.lock();
        queue_.pop_front();
        if (written)
            ++written_;
        else
            Fail(error, lock);
    }
    wake_.notify_all();
}

// The first failure is told, once, on the thread that met it; a failure of nothing but the
// failure before it is none.
void RecoveryJournal::Fail(int error, std::unique_lock<std::mutex>& lock) {
    if (failed_.exchange(true))
        return;
    problem_ = "writing " + path_ + " failed: " + std::strerror(error);
    const std::function<void()> told = onFailure_;
    lock.unlock();
    if (told)
        told();
    lock.lock();
}

void RecoveryJournal::SetOnFailure(std::function<void()> told) {
    std::lock_guard lock(mutex_);
    onFailure_ = std::move(told);
}

std::string RecoveryJournal::Problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

void RecoveryJournal::Append(std::span<const uint8_t> record) {
    if (failed_ || fd_ < 0)
        return;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
            queue_.push_back({{record.begin(), record.end()}});
            wake_.notify_all();
            return;
        }
    }
    if (!Put(record)) {
        // A record that does not fit is not begun: what precedes it stays whole and readable.
        const int error = errno;
        std::unique_lock lock(mutex_);
        Fail(error, lock);
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        ++written_;
        wake = idle_;
    }
    if (wake)
        wake_.notify_one();
}

bool RecoveryJournal::ReplaysAsItself(journal::RecordKind kind) {
    using journal::RecordKind;
    if (kind == RecordKind::Undo && groupDepth_ == 0 && undoable_ > 0) {
        --undoable_;
        ++redoable_;
        return true;
    }
    if (kind == RecordKind::Redo && groupDepth_ == 0 && redoable_ > 0) {
        --redoable_;
        ++undoable_;
        return true;
    }
    redoable_ = 0;
    if (kind == RecordKind::Undo)
        return false;
    if (groupDepth_ == 0 || !groupCounted_)
        ++undoable_;
    groupCounted_ = groupCounted_ || groupDepth_ > 0;
    return false;
}

void RecoveryJournal::Record(const Document& document, const DocumentChange& change,
                             ChangeKind kind) {
    if (failed_ || fd_ < 0)
        return;
    const auto stepKind = kind == ChangeKind::Undo   ? journal::RecordKind::Undo
                          : kind == ChangeKind::Redo ? journal::RecordKind::Redo
                                                     : journal::RecordKind::Replace;
    const auto count = static_cast<size_t>(change.inserted);
    // The replay makes the very undo or redo again: the bytes it puts back are in the document
    // already, and a large step is not read out of it.
    if (ReplaysAsItself(stepKind) && count > kQueuedBytes) {
        Append(journal::EncodeOwnStep(stepKind == journal::RecordKind::Undo
                                          ? journal::RecordKind::UndoOwn
                                          : journal::RecordKind::RedoOwn,
                                      change.at, change.removed, change.inserted));
        return;
    }
    // A change too large for one record is written as the replaces that make it, in one group:
    // its bytes come back whole, as one undoable step. Each keeps the change's kind, so that the
    // replay tells an undo made as replaces from a step it may take back.
    const bool split = count > journal::kLargestStepBytes;
    if (split)
        Append(journal::EncodeStepEdge(journal::RecordKind::StepBegin, change.inserted));
    static_assert(journal::kLargestStepBytes >= kQueuedBytes, "a change split is queued");
    if (count > kQueuedBytes)
        QueueParts(document, change, stepKind, split);
    else
        WriteParts(document, change, stepKind);
}

void RecoveryJournal::QueueParts(const Document& document, const DocumentChange& change,
                                 journal::RecordKind kind, bool framed) {
    const auto count = static_cast<size_t>(change.inserted);
    int64_t removed = change.removed;
    size_t done = 0;
    // Only the copy is made here, and none of bytes the document was handed; the worker seals
    // and writes them.
    const Document::SharedBytes& shared = document.AdoptedBytes();
    const bool sharing = shared && shared->size() == count;
    std::deque<Queued> parts;
    do {
        const size_t part = std::min(count - done, journal::kLargestStepBytes);
        const int64_t at = change.at + static_cast<int64_t>(done);
        Queued queued{std::vector<uint8_t>(journal::kStepHead + (sharing ? 0 : part)), false, kind,
                      at, removed};
        queued.framed = framed;
        if (sharing) {
            queued.shared = shared;
            queued.inserted = std::span(*shared).subspan(done, part);
        } else {
            document.Read(at, std::span(queued.record).subspan(journal::kStepHead));
        }
        parts.push_back(std::move(queued));
        removed = 0;
        done += part;
    } while (done < count);
    // The end's checksum covers every byte of the change: the worker, which reads them all as it
    // writes them, seals it.
    if (framed)
        parts.push_back(
            Queued{{}, false, journal::RecordKind::StepEnd, 0, change.inserted, {}, {}, false});
    {
        std::lock_guard lock(mutex_);
        for (Queued& queued : parts)
            queue_.push_back(std::move(queued));
    }
    wake_.notify_all();
}

void RecoveryJournal::WriteParts(const Document& document, const DocumentChange& change,
                                 journal::RecordKind kind) {
    const auto count = static_cast<size_t>(change.inserted);
    int64_t removed = change.removed;
    size_t done = 0;
    do {
        const size_t part = std::min(count - done, journal::kLargestStepBytes);
        // One buffer serves every record, so that a typed byte costs no allocation.
        record_.resize(journal::kStepHead + part);
        const int64_t at = change.at + static_cast<int64_t>(done);
        if (part > 0)
            document.Read(at, std::span(record_).subspan(journal::kStepHead));
        journal::SealStep(record_, kind, at, removed);
        Append(record_);
        removed = 0;
        done += part;
    } while (done < count);
    if (record_.capacity() > 64 * 1024)
        std::vector<uint8_t>().swap(record_);
}

void RecoveryJournal::RecordGroup(GroupEdge edge) {
    if (edge == GroupEdge::Begin && groupDepth_ == 0)
        groupCounted_ = false;
    groupDepth_ += edge == GroupEdge::Begin ? 1 : -1;
    Append(journal::EncodeStep(edge == GroupEdge::Begin ? journal::RecordKind::GroupBegin
                                                        : journal::RecordKind::GroupEnd));
}

void RecoveryJournal::RecordSaved(const SavedFile& saved) {
    Append(journal::EncodeSaved(saved));
    Flush();
}

void RecoveryJournal::RecordNote(std::span<const uint8_t> note) {
    Append(journal::EncodeNote(note));
}

void RecoveryJournal::Flush() {
    if (fd_ < 0)
        return;
    uint64_t target = 0;
    {
        std::unique_lock lock(mutex_);
        wake_.notify_all();
        wake_.wait(lock, [this] { return queue_.empty() || !worker_.joinable(); });
        target = written_;
    }
    fdatasync(fd_);
    SyncFolder(path_);
    std::lock_guard lock(mutex_);
    synced_ = std::max(synced_, target);
}

void RecoveryJournal::Remove() {
    if (fd_ < 0)
        return;
    StopWorker();
    munmap(map_, mapped_);
    map_ = nullptr;
    close(fd_);
    fd_ = -1;
    unlink(path_.c_str());
}

uint64_t RecoveryJournal::WrittenRecords() const {
    std::lock_guard lock(mutex_);
    return written_;
}

uint64_t RecoveryJournal::SyncedRecords() const {
    std::lock_guard lock(mutex_);
    return synced_;
}
