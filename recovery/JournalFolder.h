// Where the journals live and whose they are: the user's own state folder, the journals in it for
// one file, and whether the process that wrote one still runs.
#pragma once

#include "recovery/JournalFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// $XDG_STATE_HOME/orlimo, or ~/.local/state/orlimo when that is unset or not absolute, created
// with owner-only access if missing. Empty when it cannot be created, or is a symbolic link, not
// a folder, another user's, or open to others: journals hold the user's unsaved bytes.
std::string JournalFolder();

// The file at path now, or nothing when no regular file stands there.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// The start of process pid as the system counts it, or nothing when it does not run.
std::optional<uint64_t> ProcessStart(int pid);
// The header of a journal this process writes for the file at path, identity as it was read.
JournalHeader HeaderForThisProcess(const std::string& path, const FileIdentity& identity);
// Whether the process that wrote header still runs (the same one, not another given its id).
bool WriterRuns(const JournalHeader& header);

struct FoundJournal {
    std::string path;
    JournalHeader header;
    int64_t lastChangeNs = 0; // when it was last written to
};

// The journals in folder written for the file at filePath, the most recently changed first.
std::vector<FoundJournal> JournalsFor(const std::string& folder, const std::string& filePath);
// Every journal in folder, the most recently changed first.
std::vector<FoundJournal> AllJournals(const std::string& folder);
// The journals in folder whose header cannot be read (damaged, or cut short), so that the file
// they belong to is not known; none that a running process may still be writing.
std::vector<std::string> UnreadableJournals(const std::string& folder);
// A name for a new journal of this process in folder, which no other journal has.
std::string NewJournalPath(const std::string& folder);
