// The recovery journals: the unsaved changes that an ended process left are offered at start and
// at the Open of their file; a file that another running Orlimo holds changed is opened only when
// the user wants it; and a signal ends the program with the changes kept.
#include "editor/FileCommands.h"

#include "document/Document.h"
#include "editor/BackgroundWork.h"
#include "editor/BookmarkCommands.h"
#include "editor/Form1.h"
#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/ModalHost.h"
#include "recovery/JournalFolder.h"
#include "session/DocumentSave.h"
#include "session/FileSession.h"
#include "session/LeftJournals.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <system_error>
#include <unistd.h>

bool FileCommands::LaidAside(const FoundJournal& journal) const {
    return journal.header.pid == getpid() &&
           std::find(laidAside_.begin(), laidAside_.end(), journal.path) != laidAside_.end();
}

// Two journals for one file never mix: a file whose changes another process journals is opened
// here only when the user wants it, knowing that the two will be saved over each other.
bool FileCommands::MayOpenBeside(const TFilePath& path) {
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

std::optional<FoundJournal> FileCommands::ChooseRecovery(const TFilePath& path) {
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

void FileCommands::OfferRecoveryAtStart() {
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
void FileCommands::RecoverUnnamed(const FoundJournal& journal) {
    if (!Shown().Name().Empty() || Shown().Doc().Size() > 0 || window_.Work().Busy())
        return;
    Recover(journal.path);
    window_.SaveAs1->SetEnabled(true);
}

// Yes recovers; No asks whether the journal is kept for later or discarded. A question cut
// short by the program's end keeps it.
bool FileCommands::AskAboutJournal(const FoundJournal& journal) {
    const std::string question = RecoveryQuestion(journal, LaidAside(journal));
    if (ModalHost().AskYesNo(Application->Title(), question, TModalResult::mrYes) ==
        TModalResult::mrYes)
        return !endingBySignal_;
    if (endingBySignal_)
        return false;
    const std::string keep = "Keep the unsaved changes to " + JournalFileInWords(journal) +
                             " to recover them later? No discards them.";
    if (ModalHost().AskYesNo(Application->Title(), keep, TModalResult::mrYes) ==
            TModalResult::mrNo &&
        !endingBySignal_)
        RemoveJournal(journal.path, journal.header.file);
    return false;
}

void FileCommands::OpenRecovering(const TFilePath& path, const FoundJournal& journal) {
    if (FitOf(journal) == JournalFit::Elsewhere) {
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
void FileCommands::RecoverOnceWhole(const std::string& journalPath) {
    const auto recover = [this, journalPath, file = Shown().Serial()] {
        if (file == Shown().Serial())
            Recover(journalPath);
    };
    if (window_.Work().Busy()) {
        window_.Work().waiting.AddEdit(recover);
        window_.Work().ShowWaiting();
    } else {
        recover();
    }
}

// The changes are made again on the document shown, as unsaved and undoable steps.
void FileCommands::Recover(const std::string& journalPath) {
    window_.Bookmarks().TakeOnShownFile();
    const RecoverOutcome outcome = Shown().Recover(
        journalPath, [this](std::span<const uint8_t> note) { window_.Bookmarks().TakeNote(note); });
    if (!outcome.read) {
        ShowMessage("The unsaved changes could not be read: " + journalPath +
                    " is damaged. It is kept as it is.");
        return;
    }
    const int64_t size = Shown().Doc().Size();
    window_.ShowFile(
        {.sliderMax = size - 1, .panels = {std::nullopt, "Length : " + std::to_string(size)}});
    if (!outcome.unrecovered.empty())
        ShowMessage("Recovered " + StepsInWords(outcome.applied) + " of the unsaved changes; " +
                    outcome.unrecovered + ".");
}

// The file no longer has the length the changes were made to: they are made on its bytes as
// they now are, as far as they fit, and saved under a name the user chooses, the file itself
// untouched. Nothing chosen keeps the journal for later.
std::optional<TFilePath> FileCommands::SaveRecoveredElsewhere(const FoundJournal& journal,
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
        ShowMessage("Saved " + StepsInWords(outcome.applied) + " of the unsaved changes; " +
                    StepsInWords(lost) + " could not be read or no longer fit the file.");
    return target;
}

void FileCommands::EndBySignal() {
    endingBySignal_ = true;
    Shown().FlushJournal();
    if (previous_)
        previous_->FlushJournal();
    Application->Terminate();
}
