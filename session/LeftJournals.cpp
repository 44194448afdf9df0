#include "session/LeftJournals.h"

#include "document/Document.h"
#include "document/FileBlockSource.h"
#include "document/MemorySource.h"
#include "document/PieceTable.h"
#include "recovery/SavedFile.h"
#include "storage/SafeSave.h"

#include <cstdio>
#include <ctime>
#include <system_error>
#include <unistd.h>

std::string LocalTime(int64_t nanoseconds) {
    const time_t seconds = static_cast<time_t>(nanoseconds / 1'000'000'000);
    tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string StepsInWords(int64_t count) {
    return std::to_string(count) + (count == 1 ? " step" : " steps");
}

// The roll-back of a save that was killed gives the file back all but its status change time.
JournalFit FitOf(const FoundJournal& journal) {
    const std::optional<FileIdentity> now = IdentityOf(journal.header.path);
    if (now && (*now == journal.header.file || RolledBackTo(journal.header.file, *now)))
        return JournalFit::Same;
    return now && now->size == journal.header.file.size ? JournalFit::SameLength
                                                        : JournalFit::Elsewhere;
}

// A journal dealt with takes the note of its file's roll-back with it.
void RemoveJournal(const std::string& journalPath, const FileIdentity& file) {
    unlink(journalPath.c_str());
    ForgetRollBack(file);
}

// A journal whose steps were saved, its writer ended before it could take the journal away,
// goes without a question; one with steps after those is about the file they were saved as.
namespace {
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

} // namespace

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

namespace {
std::string SizeInWords(int64_t bytes) {
    constexpr int64_t kKiB = 1024;
    constexpr int64_t kMiB = kKiB * 1024;
    if (bytes >= kMiB)
        return std::to_string((bytes + kMiB / 2) / kMiB) + " MiB";
    if (bytes >= kKiB)
        return std::to_string((bytes + kKiB / 2) / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

// What could not be recovered, in words; empty when everything was.
std::string Unrecovered(const JournalContents& contents, const ReplayOutcome& outcome) {
    if (contents.cutChangeSize >= 0 && outcome.refused == 0)
        return "the last change, of " + SizeInWords(contents.cutChangeSize) +
               ", could not be recovered: the record of it was cut short";
    const int64_t lost = contents.unreadSteps + outcome.refused;
    if (lost == 0)
        return {};
    return StepsInWords(lost) +
           " could not be read or no longer fit the file (the record of them was "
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

std::string JournalFileInWords(const FoundJournal& journal) {
    return journal.header.path.empty() ? "a new document of no file"
                                       : TFilePath::FromNative(journal.header.path).Display();
}

std::string RecoveryQuestion(const FoundJournal& journal, bool laidAside) {
    const std::string what = JournalFileInWords(journal);
    const std::string when = LocalTime(journal.lastChangeNs);
    const std::string asked = laidAside ? "Your unsaved changes to " + what + ", last made on " +
                                              when + ", were kept when it changed on disk. "
                                        : "Orlimo ended without saving your changes to " + what +
                                              ", last made on " + when + ". ";
    switch (journal.header.path.empty() ? JournalFit::Same : FitOf(journal)) {
    case JournalFit::Same:
        return asked + "Recover them?";
    case JournalFit::SameLength:
        return asked + "The file has changed on disk since. Recover the changes onto the file as "
                       "it now is?";
    case JournalFit::Elsewhere:
        break;
    }
    return asked + "The file has changed on disk since, and its length is no longer the one "
                   "they were made to. Recover them and save the result under a new name?";
}
