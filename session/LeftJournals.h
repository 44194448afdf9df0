// The journals of unsaved changes that ended processes left: which ones are offered, how their
// changes fit the file as it now stands, and what their recovery could not bring back.
#pragma once

#include "recovery/JournalFolder.h"
#include "recovery/JournalReader.h"
#include "storage/FilePath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Document;

// How a journal's changes can be made on its file as it now stands.
enum class JournalFit { Same, SameLength, Elsewhere };
JournalFit FitOf(const FoundJournal& journal);

// The journals of processes that ended, a journal whose steps were all saved taken away on the
// way; one with steps after those saved is about the file they were saved as.
std::vector<FoundJournal> EndedJournals(const std::vector<FoundJournal>& journals);
// A journal dealt with goes, and the note of its file's roll-back with it.
void RemoveJournal(const std::string& journalPath, const FileIdentity& file);
// The steps still to make: those after the ones saved.
std::vector<JournalStep> UnsavedSteps(const JournalContents& contents);
// What could not be recovered, in words; empty when everything was.
std::string Unrecovered(const JournalContents& contents, const ReplayOutcome& outcome);
// The file a journal's changes were made to, in words.
std::string JournalFileInWords(const FoundJournal& journal);
// The question that offers a journal's changes; laidAside: this process kept them when their
// file changed on disk.
std::string RecoveryQuestion(const FoundJournal& journal, bool laidAside);
// "1 step", "3 steps".
std::string StepsInWords(int64_t count);
// A time in nanoseconds since the epoch as the local date and time.
std::string LocalTime(int64_t nanoseconds);
// The file as it now is, read from disk as needed, whatever its size; empty when it is gone.
std::unique_ptr<Document> FileDocument(const TFilePath& path);
