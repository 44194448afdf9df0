// Whether a save journal found after a crash may be acted on. A journal stands beside its file,
// where another user may rename or link a file of ours under a journal's name and give it any
// trailer: only the record in the user's own state folder says which journals this user wrote.
#pragma once

#include "storage/SaveJournal.h"
#include "storage/SaveRecord.h"

#include <string>
#include <sys/stat.h>

namespace SaveFiles {

enum class TJournalVerdict {
    Foreign,   // not to be used: no record names it, it is another user's, or it has more names
    Unstarted, // ours, and its save never came near the file: it may go
    Damaged,   // ours, and its save may have written, but its bytes are not the ones recorded
    Finished,  // ours, and its save ended: it may go
    Usable,    // ours and whole, and its save ended part-way: journal holds what it says
};

struct TJudgement {
    TJournalVerdict verdict = TJournalVerdict::Foreign;
    // For a foreign journal, why it is not used, in the user's words.
    std::string why;
};

// Judges the journal open as fd (of identity info) standing at place, given its record, or
// nullptr when the state folder holds none. Fills journal for a usable one.
TJudgement JudgeJournal(int fd, const struct stat& info, const std::string& place,
                        const TSaveRecord* record, TJournal& journal);

} // namespace SaveFiles
