#include "editor/EditedFile.h"

#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "platform/FileWatch.h"
#include "platform/ReleaseBehind.h"
#include "platform/UiThread.h"
#include "recovery/JournalFolder.h"
#include "recovery/RecoveryJournal.h"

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
    image.SetOnChange(
        [this](const DocumentChange& change, ChangeKind kind) { Journal(change, kind); });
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
    journal->SetOnFailure([self = std::weak_ptr<EditedFile*>(self_), failed = journal.get()] {
        RunOnUiThread([self, failed] {
            if (const std::shared_ptr<EditedFile*> file = self.lock())
                (*file)->JournalFailed(failed);
        });
    });
    if (std::exchange(problemTold_, false) && onJournalKeptAgain)
        onJournalKeptAgain();
    return true;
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
