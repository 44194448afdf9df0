// The recovery journals: the unsaved changes that an ended process left are offered at start and
// at the Open of their file; a file that another running Orlimo holds changed is opened only when
// the user wants it; and a signal ends the program with the changes kept.
#include "editor/Form1.h"

#include "document/Document.h"
#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "editor/BookmarkCommands.h"
#include "editor/DocumentSave.h"
#include "editor/EditedFile.h"
#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "platform/StatusBar.h"
#include "platform/TrackBar.h"
#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "recovery/RecoveryJournal.h"
#include "recovery/SavedFile.h"
#include "storage/SafeSave.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {
std::string LocalTime(int64_t nanoseconds) {
    const time_t seconds = static_cast<time_t>(nanoseconds / 1'000'000'000);
    tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string Steps(int64_t count) {
    return std::to_string(count) + (count == 1 ? " step" : " steps");
}

// How the journal's changes can be made on the file as it now stands.
enum class Fit { Same, SameLength, Elsewhere };

// The roll-back of a save that was killed gives the file back all but its status change time.
Fit FitOf(const FoundJournal& journal) {
    const std::optional<FileIdentity> now = IdentityOf(journal.header.path);
    if (now && (*now == journal.header.file || RolledBackTo(journal.header.file, *now)))
        return Fit::Same;
    return now && now->size == journal.header.file.size ? Fit::SameLength : Fit::Elsewhere;
}

// A journal dealt with takes the note of its file's roll-back with it.
void RemoveJournal(const std::string& journalPath, const FileIdentity& file) {
    unlink(journalPath.c_str());
    ForgetRollBack(file);
}

// A journal whose steps were saved, its writer ended before it could take the journal away,
// goes without a question; one with steps after those is about the file they were saved as.
bool Settled(FoundJournal& journal) {
    SavedFile saved;
    const JournalContents contents = ReadJournalFile(journal.path);
    const size_t done = SavedSteps(contents.steps, &saved);
    if (done == 0)
        return false;
    if (done == contents.steps.size() && contents.unreadSteps == 0) {
        RemoveJournal(journal.path, journal.header.file);
        return true;
    }
    journal.header.path = saved.path;
    journal.header.file = IdentityOf(saved.path).value_or(FileIdentity{});
    return false;
}

std::vector<FoundJournal> EndedJournals(const std::vector<FoundJournal>& journals) {
    std::vector<FoundJournal> ended;
    for (FoundJournal journal : journals)
        if (!WriterRuns(journal.header) && !Settled(journal))
            ended.push_back(std::move(journal));
    return ended;
}

// The steps still to make: those after the ones saved.
std::vector<JournalStep> UnsavedSteps(const JournalContents& contents) {
    const size_t done = SavedSteps(contents.steps);
    return {contents.steps.begin() + static_cast<std::ptrdiff_t>(done), contents.steps.end()};
}

std::string SizeInWords(int64_t bytes) {
    constexpr int64_t kKiB = 1024;
    constexpr int64_t kMiB = kKiB * 1024;
    if (bytes >= kMiB)
        return std::to_string((bytes + kMiB / 2) / kMiB) + " MiB";
    if (bytes >= kKiB)
        return std::to_string((bytes + kKiB / 2) / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// What could not be recovered, in words; empty when everything was.
std::string Unrecovered(const JournalContents& contents, const ReplayOutcome& outcome) {
    if (contents.cutChangeSize >= 0 && outcome.refused == 0)
        return "the last change, of " + SizeInWords(contents.cutChangeSize) +
               ", could not be recovered: the record of it was cut short";
    const int64_t lost = contents.unreadSteps + outcome.refused;
    if (lost == 0)
        return {};
    return Steps(lost) + " could not be read or no longer fit the file (the record of them was "
                         "cut short or damaged)";
}

// The file as it now is, read from disk as needed, whatever its size; none when it is gone.
std::unique_ptr<Document> FileDocument(const TFilePath& path) {
    std::shared_ptr<const ByteSource> bytes;
    try {
        bytes = std::make_shared<FileBlockSource>(path.Native());
    } catch (const std::system_error&) {
        bytes = std::make_shared<MemorySource>(0);
    }
    return std::make_unique<PieceTable>(std::move(bytes));
}
} // namespace

bool TForm1::LaidAside(const FoundJournal& journal) const {
    return journal.header.pid == getpid() &&
           std::find(laidAside_.begin(), laidAside_.end(), journal.path) != laidAside_.end();
}

// Two journals for one file never mix: a file whose changes another process journals is opened
// here only when the user wants it, knowing that the two will be saved over each other.
bool TForm1::MayOpenBeside(const TFilePath& path) {
    const std::string folder = JournalFolder();
    if (folder.empty())
        return true;
    for (const FoundJournal& journal : JournalsFor(folder, path.Native())) {
        if (journal.header.pid == getpid() || !WriterRuns(journal.header))
            continue;
        const std::string question = path.Display() +
                                     " is open with unsaved changes in another Orlimo (process " +
                                     std::to_string(journal.header.pid) + "). Open it anyway?";
        return ModalHost().AskYesNo(Application->Title(), question, TModalResult::mrNo) ==
               TModalResult::mrYes;
    }
    return true;
}

std::optional<FoundJournal> TForm1::ChooseRecovery(const TFilePath& path) {
    const std::string folder = JournalFolder();
    if (folder.empty())
        return std::nullopt;
    const std::vector<FoundJournal> found = JournalsFor(folder, path.Native());
    std::vector<FoundJournal> offered;
    for (const FoundJournal& journal : found)
        if (LaidAside(journal))
            offered.push_back(journal);
    for (const FoundJournal& journal : EndedJournals(found))
        offered.push_back(journal);
    for (const FoundJournal& journal : offered)
        if (AskAboutJournal(journal))
            return journal;
    return std::nullopt;
}

namespace {
// A journal whose header is damaged names no file its changes could be made on: the user hears
// of it, and it is set aside under a name no later start looks at again, never deleted.
void TellOfUnreadableJournals(const std::string& folder) {
    for (const std::string& path : UnreadableJournals(folder)) {
        const std::string aside = path + ".damaged";
        const bool setAside = rename(path.c_str(), aside.c_str()) == 0;
        ShowMessage("Unsaved changes kept in " + path +
                    " cannot be recovered: the start of the record is damaged, so the file they "
                    "were made to is not known. " +
                    (setAside ? "It is kept as " + aside + "." : "It is kept as it is."));
    }
}
} // namespace

void TForm1::OfferRecoveryAtStart() {
    const std::string folder = JournalFolder();
    if (folder.empty())
        return;
    TellOfUnreadableJournals(folder);
    const std::vector<FoundJournal> journals = AllJournals(folder);
    std::vector<FileIdentity> changedFiles;
    for (const FoundJournal& journal : journals)
        changedFiles.push_back(journal.header.file);
    ForgetRollBacksBut(changedFiles);
    for (const FoundJournal& journal : EndedJournals(journals)) {
        if (AskAboutJournal(journal)) {
            if (journal.header.path.empty())
                RecoverUnnamed(journal);
            else
                OpenRecovering(TFilePath::FromNative(journal.header.path), journal);
            return;
        }
    }
}

// Bytes typed into a window of no file come back as they were: a document of no file, its
// changes unsaved and undoable, to be saved under a name the user gives. They go into the
// window as it starts, empty; a window already holding something keeps the journal for later.
void TForm1::RecoverUnnamed(const FoundJournal& journal) {
    if (!state_.FileName().Empty() || state_.FileImage().Size() > 0 || Busy())
        return;
    Recover(journal.path);
    SaveAs1->SetEnabled(true);
}

// Yes recovers; No asks whether the journal is kept for later or discarded. A question cut
// short by the program's end keeps it.
bool TForm1::AskAboutJournal(const FoundJournal& journal) {
    const TFilePath file = TFilePath::FromNative(journal.header.path);
    const bool unnamed = journal.header.path.empty();
    const std::string what = unnamed ? "a new document of no file" : file.Display();
    std::string question = LaidAside(journal)
                               ? "Your unsaved changes to " + what + ", last made on " +
                                     LocalTime(journal.lastChangeNs) +
                                     ", were kept when it changed on disk. "
                               : "Orlimo ended without saving your changes to " + what +
                                     ", last made on " + LocalTime(journal.lastChangeNs) + ". ";
    switch (unnamed ? Fit::Same : FitOf(journal)) {
    case Fit::Same:
        question += "Recover them?";
        break;
    case Fit::SameLength:
        question += "The file has changed on disk since. Recover the changes onto the file as "
                    "it now is?";
        break;
    case Fit::Elsewhere:
        question += "The file has changed on disk since, and its length is no longer the one "
                    "they were made to. Recover them and save the result under a new name?";
        break;
    }
    if (ModalHost().AskYesNo(Application->Title(), question, TModalResult::mrYes) ==
        TModalResult::mrYes)
        return !endingBySignal_;
    if (endingBySignal_)
        return false;
    const std::string keep =
        "Keep the unsaved changes to " + what + " to recover them later? No discards them.";
    if (ModalHost().AskYesNo(Application->Title(), keep, TModalResult::mrYes) ==
            TModalResult::mrNo &&
        !endingBySignal_)
        RemoveJournal(journal.path, journal.header.file);
    return false;
}

void TForm1::OpenRecovering(const TFilePath& path, const FoundJournal& journal) {
    if (FitOf(journal) == Fit::Elsewhere) {
        const std::optional<TFilePath> saved = SaveRecoveredElsewhere(journal, path);
        if (saved)
            OpenFile(*saved);
        return;
    }
    OpenFile(path);
    RecoverOnceWhole(journal.path);
}

// A large file is still being read: the changes are made once it is whole, as a waiting edit
// would be, and only on it.
void TForm1::RecoverOnceWhole(const std::string& journalPath) {
    const auto recover = [this, journalPath, file = state_.File->serial] {
        if (file == state_.File->serial)
            Recover(journalPath);
    };
    if (Busy()) {
        work_.waiting.AddEdit(recover);
        ShowWaiting();
    } else {
        recover();
    }
}

// The changes are made again on the document shown, as unsaved and undoable steps; this
// process's own journal records them as they are made, and the old one goes once the new one
// holds them all.
void TForm1::Recover(const std::string& journalPath) {
    const JournalContents contents = ReadJournalFile(journalPath);
    if (!contents.headerRead) {
        ShowMessage("The unsaved changes could not be read: " + journalPath +
                    " is damaged. It is kept as it is.");
        return;
    }
    Bookmarks->TakeOnShownFile();
    const ReplayOutcome outcome =
        ReplayJournal(state_.FileImage().Doc(), UnsavedSteps(contents),
                      [this](std::span<const uint8_t> note) { Bookmarks->TakeNote(note); });
    state_.File->FlushJournal();
    const RecoveryJournal* own = state_.File->journal.get();
    if (outcome.applied == 0 || (own && !own->Failed()))
        RemoveJournal(journalPath, contents.header.file);
    const int64_t size = state_.FileImage().Size();
    UpdateUndoItems();
    tr1->SetMax(size - 1);
    st1->SetPanelText(1, "Length : " + std::to_string(size));
    state_.FileImage().SetPosition(state_.PageStart);
    CitescDinStream();
    const std::string unrecovered = Unrecovered(contents, outcome);
    if (!unrecovered.empty())
        ShowMessage("Recovered " + Steps(outcome.applied) + " of the unsaved changes; " +
                    unrecovered + ".");
}

// The file no longer has the length the changes were made to: they are made on its bytes as
// they now are, as far as they fit, and saved under a name the user chooses, the file itself
// untouched. Nothing chosen keeps the journal for later.
std::optional<TFilePath> TForm1::SaveRecoveredElsewhere(const FoundJournal& journal,
                                                        const TFilePath& path) {
    const JournalContents contents = ReadJournalFile(journal.path);
    const std::unique_ptr<Document> document = FileDocument(path);
    const ReplayOutcome outcome = ReplayJournal(*document, UnsavedSteps(contents));
    const std::optional<TFilePath> target = ModalHost().ChooseSaveFile(path);
    if (!target)
        return std::nullopt;
    try {
        SaveDocument(*document, *target);
    } catch (const std::exception&) {
        ShowMessage("Eroare scriere. Probabil fisierul este deja deschis !");
        return std::nullopt;
    }
    RemoveJournal(journal.path, journal.header.file);
    const int64_t lost = contents.unreadSteps + outcome.refused;
    if (lost > 0)
        ShowMessage("Saved " + Steps(outcome.applied) + " of the unsaved changes; " + Steps(lost) +
                    " could not be read or no longer fit the file.");
    return target;
}

void TForm1::EndBySignal() {
    endingBySignal_ = true;
    state_.File->FlushJournal();
    if (previous_)
        previous_->FlushJournal();
    Application->Terminate();
}
