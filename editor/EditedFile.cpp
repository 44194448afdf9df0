#include "editor/EditedFile.h"

#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "platform/FileWatch.h"
#include "platform/UiThread.h"
#include "recovery/JournalFolder.h"
#include "recovery/RecoveryJournal.h"
#include "storage/ReleaseBehind.h"

#include <chrono>
#include <utility>

namespace {
int64_t NextSerial() {
    static int64_t serial = 0;
    return ++serial;
}

// The image is a piece table over the bytes read from the file, which stay as they were read.
std::shared_ptr<Document> DocumentOf(std::shared_ptr<MemorySource> bytes) {
    if (!bytes)
        bytes = std::make_shared<MemorySource>(0);
    return std::make_shared<PieceTable>(std::shared_ptr<const ByteSource>(std::move(bytes)));
}
} // namespace

EditedFile::EditedFile(std::shared_ptr<MemorySource> bytes)
    : EditedFile(DocumentOf(bytes), bytes, nullptr) {}

EditedFile::EditedFile(std::shared_ptr<FileBlockSource> onDisk)
    : EditedFile(std::make_shared<PieceTable>(std::shared_ptr<const ByteSource>(onDisk)), nullptr,
                 onDisk) {}

EditedFile::EditedFile(std::shared_ptr<Document> document, std::shared_ptr<MemorySource> bytes,
                       std::shared_ptr<FileBlockSource> onDisk)
    : FileImage(std::move(document)), loaded(std::move(bytes)), onDemand(std::move(onDisk)),
      watch(std::make_unique<TFileWatch>()), serial(NextSerial()) {
    Document& image = FileImage.Doc();
    image.SetOnChange([this](const DocumentChange& change, ChangeKind kind) {
        ++changesMade;
        Journal(change, kind);
    });
    image.SetOnGroup([this](GroupEdge edge) { JournalGroup(edge); });
}

// A journal still held is kept on disk: the process ends with the changes unsaved.
EditedFile::~EditedFile() {
    FileImage.Doc().SetOnChange(nullptr);
    FileImage.Doc().SetOnGroup(nullptr);
}

bool EditedFile::StartJournal() {
    if (journalRefused_)
        return false;
    if (journal)
        return !journal->Failed();
    const auto refuse = [this](const std::string& problem) {
        journalRefused_ = true;
        TellProblem(problem);
        return false;
    };
    const std::string folder = JournalFolder();
    if (folder.empty())
        return refuse("the folder for them is missing, or is not a private folder of yours");
    // A document of no file (bytes typed into an empty window) has a journal naming none.
    const FileIdentity identity = diskIdentity ? *diskIdentity
                                  : FileName.Empty()
                                      ? FileIdentity{}
                                      : IdentityOf(FileName.Native()).value_or(FileIdentity{});
    try {
        journal = std::make_shared<RecoveryJournal>(
            NewJournalPath(folder), HeaderForThisProcess(FileName.Native(), identity));
    } catch (const JournalError& error) {
        return refuse(error.what());
    }
    journalBase_ = identity.size;
    journal->SetOnFailure([self = std::weak_ptr<EditedFile*>(self_), failed = journal.get()] {
        RunOnUiThread([self, failed] {
            if (const std::shared_ptr<EditedFile*> file = self.lock())
                (*file)->JournalFailed(failed);
        });
    });
    if (!resuming_ && std::exchange(problemTold_, false) && onJournalKeptAgain)
        onJournalKeptAgain();
    return true;
}

// A journal that missed a change cannot go on; a new one can, beginning with the whole document
// as it now is, made as a replace of the file's bytes that is no step to take back (an undo
// made as a replace), so that the steps taken back later are made as the replaces they are too.
// It is tried now and then, outside a group, for a document small enough to be written again.
bool EditedFile::Resume() {
    constexpr int64_t kMostResumed = int64_t{16} << 20;
    const auto now = std::chrono::steady_clock::now();
    if (groupDepth_ != 0 || FileImage.Doc().Size() > kMostResumed ||
        now - lastResume_ < std::chrono::seconds(1))
        return false;
    lastResume_ = now;
    std::shared_ptr<RecoveryJournal> failed = std::move(journal);
    journalRefused_ = false;
    resuming_ = true;
    const bool started = StartJournal();
    resuming_ = false;
    if (started) {
        const Document& document = FileImage.Doc();
        journal->Record(document, {0, journalBase_, document.Size()}, ChangeKind::Undo);
        if (!journal->Failed()) {
            if (failed)
                failed->Remove();
            if (std::exchange(problemTold_, false) && onJournalKeptAgain)
                onJournalKeptAgain();
            return true;
        }
        journal->Remove();
    }
    journal = std::move(failed);
    journalRefused_ = true;
    return false;
}

void EditedFile::JournalFailed(const RecoveryJournal* failed) {
    if (journal.get() == failed && !journalRefused_)
        StopJournal();
}

void EditedFile::TellProblem(const std::string& problem) {
    if (std::exchange(problemTold_, true))
        return;
    if (onJournalProblem)
        onJournalProblem(problem);
}

// The change is made whatever becomes of its record: a journal that misses a step stops, keeping
// the steps before it, and says so.
void EditedFile::Journal(const DocumentChange& change, ChangeKind kind) {
    // A journal begun again holds this change already.
    if (journalRefused_ && problemTold_ && Resume())
        return;
    if (!StartJournal())
        return;
    try {
        journal->Record(FileImage.Doc(), change, kind);
    } catch (const std::exception&) {
        StopJournal();
        return;
    }
    if (journal->Failed())
        StopJournal();
}

void EditedFile::JournalGroup(GroupEdge edge) {
    groupDepth_ += edge == GroupEdge::Begin ? 1 : -1;
    if (!StartJournal())
        return;
    try {
        journal->RecordGroup(edge);
    } catch (const std::exception&) {
        StopJournal();
    }
}

void EditedFile::StopJournal() {
    journalRefused_ = true;
    const std::string problem = journal->Problem();
    TellProblem(problem.empty() ? "writing " + journal->Path() + " failed" : problem);
}

void EditedFile::DropJournal() {
    if (journal)
        journal->Remove();
    journal.reset();
    journalRefused_ = false;
}

void EditedFile::FlushJournal() {
    if (journal)
        journal->Flush();
}

bool EditedFile::JournalWhole() const {
    return journal && !journal->Failed() && !journalRefused_;
}

std::optional<std::string> EditedFile::LetJournalGo() {
    if (!journal)
        return std::nullopt;
    std::string path = journal->Path();
    journal.reset(); // closing it makes it durable, and leaves it on disk
    journalRefused_ = false;
    return path;
}

void ReleaseBehind(std::unique_ptr<EditedFile> file) {
    if (!file)
        return;
    uint8_t* memory = file->loaded ? file->loaded->Bytes() : nullptr;
    const int64_t size = file->loaded ? file->loaded->Size() : 0;
    // The file's own references go with it; the one handed over is then the buffer's last.
    std::shared_ptr<MemorySource> bytes = std::move(file->loaded);
    file.reset();
    ReleaseBehind(std::shared_ptr<void>(std::move(bytes)), memory, size);
}
