#include "session/FileSession.h"

#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "recovery/JournalFolder.h"
#include "recovery/RecoveryJournal.h"
#include "session/DocumentSave.h"
#include "session/LeftJournals.h"
#include "storage/ReleaseBehind.h"

#include <chrono>
#include <utility>

namespace {
int64_t NextSerial() {
    static int64_t serial = 0;
    return ++serial;
}

// The document is a piece table over the bytes read from the file, which stay as they were read.
std::shared_ptr<Document> DocumentOf(std::shared_ptr<MemorySource> bytes) {
    if (!bytes)
        bytes = std::make_shared<MemorySource>(0);
    return std::make_shared<PieceTable>(std::shared_ptr<const ByteSource>(std::move(bytes)));
}
} // namespace

FileSession::FileSession(const SessionServices& services, std::shared_ptr<MemorySource> bytes)
    : FileSession(services, DocumentOf(bytes), bytes, nullptr) {}

FileSession::FileSession(const SessionServices& services, std::shared_ptr<FileBlockSource> onDisk)
    : FileSession(services, std::make_shared<PieceTable>(std::shared_ptr<const ByteSource>(onDisk)),
                  nullptr, onDisk) {}

FileSession::FileSession(const SessionServices& services, std::shared_ptr<Document> document,
                         std::shared_ptr<MemorySource> bytes,
                         std::shared_ptr<FileBlockSource> onDisk)
    : document_(std::move(document)), loaded_(std::move(bytes)), onDemand_(std::move(onDisk)),
      runOnUiThread_(services.runOnUiThread), watch_(services.newWatch()), serial_(NextSerial()) {
    document_->SetOnChange([this](const DocumentChange& change, ChangeKind kind) {
        ++changesMade_;
        Record(change, kind);
        if (onChangeMade)
            onChangeMade(change, kind);
    });
    document_->SetOnGroup([this](GroupEdge edge) {
        RecordGroup(edge);
        if (onGroupMade)
            onGroupMade(edge);
    });
}

// A journal still held is kept on disk: the process ends with the changes unsaved.
FileSession::~FileSession() {
    document_->SetOnChange(nullptr);
    document_->SetOnGroup(nullptr);
}

// The identity names the bytes read only when the file is still as it was before the read began:
// a save writes just the changed ranges over a file of that identity.
void FileSession::Opened(const TFilePath& path, const FileIdentity& stamp,
                         const FileIdentity& now) {
    name_ = path;
    if (now.Known() && stamp.Known() && now.SameContents(stamp))
        diskIdentity_ = now;
    watch_->Start(path, stamp);
}

int64_t FileSession::SourceSize() const {
    return onDemand_ ? onDemand_->Size() : 0;
}

bool FileSession::SourceChanged() const {
    return onDemand_ && onDemand_->Changed();
}

FileIdentity FileSession::OpenedFileAt(const TFilePath& path) const {
    if (!(path == name_) || !diskIdentity_)
        return {};
    return *diskIdentity_;
}

FileSession::SaveWork FileSession::SaveTo(const TFilePath& path) const {
    return [document = document_, path, opened = OpenedFileAt(path),
            journal = journal_](const TSaveProgress& progress) {
        SaveOutcome outcome;
        outcome.notice =
            SaveDocument(*document, path, progress, opened, &outcome.saved, journal.get());
        return outcome;
    };
}

// The identity the save saw as it ended is the one kept, not one taken afterwards, which could
// already be another program's write.
void FileSession::Saved(const TFilePath& path, const FileIdentity& saved) {
    name_ = path;
    document_->MarkSaved();
    DropJournal();
    watch_->Start(name_, FileIdentity::AtPath(name_.Native()));
    diskIdentity_ = IdentityOf(name_.Native());
    if (saved.Known())
        diskIdentity_ = saved;
}

// This session's own journal records the changes as they are made again.
RecoverOutcome FileSession::Recover(const std::string& journalPath, const NoteReader& note) {
    const JournalContents contents = ReadJournalFile(journalPath);
    if (!contents.headerRead)
        return {};
    const ReplayOutcome replayed = ReplayJournal(*document_, UnsavedSteps(contents), note);
    FlushJournal();
    if (replayed.applied == 0 || (journal_ && !journal_->Failed()))
        RemoveJournal(journalPath, contents.header.file);
    return {true, replayed.applied, Unrecovered(contents, replayed)};
}

// A document of no file (bytes typed into an empty window) has a journal naming none.
FileIdentity FileSession::JournaledFile() const {
    if (diskIdentity_)
        return *diskIdentity_;
    return name_.Empty() ? FileIdentity{} : IdentityOf(name_.Native()).value_or(FileIdentity{});
}

// The journal's worker meets its failures; they are heard on the UI thread, and only while this
// session stands.
void FileSession::HearJournalFailures() {
    journal_->SetOnFailure([self = std::weak_ptr<FileSession*>(self_), failed = journal_.get(),
                            runOnUiThread = runOnUiThread_] {
        runOnUiThread([self, failed] {
            if (const std::shared_ptr<FileSession*> file = self.lock())
                (*file)->JournalFailed(failed);
        });
    });
}

bool FileSession::StartJournal() {
    if (journalRefused_)
        return false;
    if (journal_)
        return !journal_->Failed();
    const auto refuse = [this](const std::string& problem) {
        journalRefused_ = true;
        TellProblem(problem);
        return false;
    };
    const std::string folder = JournalFolder();
    if (folder.empty())
        return refuse("the folder for them is missing, or is not a private folder of yours");
    const FileIdentity identity = JournaledFile();
    try {
        journal_ = std::make_shared<RecoveryJournal>(
            NewJournalPath(folder), HeaderForThisProcess(name_.Native(), identity));
    } catch (const JournalError& error) {
        return refuse(error.what());
    }
    journalBase_ = identity.size;
    HearJournalFailures();
    if (!resuming_ && std::exchange(problemTold_, false) && onJournalKeptAgain)
        onJournalKeptAgain();
    return true;
}

// A journal that missed a change cannot go on; a new one can, beginning with the whole document
// as it now is, made as a replace of the file's bytes that is no step to take back (an undo
// made as a replace), so that the steps taken back later are made as the replaces they are too.
// It is tried now and then, outside a group, for a document small enough to be written again.
bool FileSession::Resume() {
    constexpr int64_t kMostResumed = int64_t{16} << 20;
    const auto now = std::chrono::steady_clock::now();
    if (groupDepth_ != 0 || document_->Size() > kMostResumed ||
        now - lastResume_ < std::chrono::seconds(1))
        return false;
    lastResume_ = now;
    std::shared_ptr<RecoveryJournal> failed = std::move(journal_);
    journalRefused_ = false;
    resuming_ = true;
    const bool started = StartJournal();
    resuming_ = false;
    if (started) {
        const Document& document = *document_;
        journal_->Record(document, {0, journalBase_, document.Size()}, ChangeKind::Undo);
        if (!journal_->Failed()) {
            if (failed)
                failed->Remove();
            if (std::exchange(problemTold_, false) && onJournalKeptAgain)
                onJournalKeptAgain();
            return true;
        }
        journal_->Remove();
    }
    journal_ = std::move(failed);
    journalRefused_ = true;
    return false;
}

void FileSession::JournalFailed(const RecoveryJournal* failed) {
    if (journal_.get() == failed && !journalRefused_)
        StopJournal();
}

void FileSession::TellProblem(const std::string& problem) {
    if (std::exchange(problemTold_, true))
        return;
    if (onJournalProblem)
        onJournalProblem(problem);
}

// The change is made whatever becomes of its record: a journal that misses a step stops, keeping
// the steps before it, and says so.
void FileSession::Record(const DocumentChange& change, ChangeKind kind) {
    // A journal begun again holds this change already.
    if (journalRefused_ && problemTold_ && Resume())
        return;
    if (!StartJournal())
        return;
    try {
        journal_->Record(*document_, change, kind);
    } catch (const std::exception&) {
        StopJournal();
        return;
    }
    if (journal_->Failed())
        StopJournal();
}

void FileSession::RecordGroup(GroupEdge edge) {
    groupDepth_ += edge == GroupEdge::Begin ? 1 : -1;
    if (!StartJournal())
        return;
    try {
        journal_->RecordGroup(edge);
    } catch (const std::exception&) {
        StopJournal();
    }
}

void FileSession::StopJournal() {
    journalRefused_ = true;
    const std::string problem = journal_->Problem();
    TellProblem(problem.empty() ? "writing " + journal_->Path() + " failed" : problem);
}

void FileSession::DropJournal() {
    if (journal_)
        journal_->Remove();
    journal_.reset();
    journalRefused_ = false;
}

void FileSession::FlushJournal() {
    if (journal_)
        journal_->Flush();
}

bool FileSession::JournalWhole() const {
    return journal_ && !journal_->Failed() && !journalRefused_;
}

std::optional<std::string> FileSession::LetJournalGo() {
    if (!journal_)
        return std::nullopt;
    std::string path = journal_->Path();
    journal_.reset(); // closing it makes it durable, and leaves it on disk
    journalRefused_ = false;
    return path;
}

std::optional<std::string> FileSession::Close(bool keepChanges) {
    if (keepChanges)
        return LetJournalGo();
    DropJournal();
    return std::nullopt;
}

void ReleaseBehind(std::unique_ptr<FileSession> session) {
    if (!session)
        return;
    uint8_t* memory = session->loaded_ ? session->loaded_->Bytes() : nullptr;
    const int64_t size = session->loaded_ ? session->loaded_->Size() : 0;
    // The session's own references go with it; the one handed over is then the buffer's last.
    std::shared_ptr<MemorySource> bytes = std::move(session->loaded_);
    session.reset();
    ReleaseBehind(std::shared_ptr<void>(std::move(bytes)), memory, size);
}
