// Reads a journal back: every whole record up to the first one cut short or damaged, and how much
// could not be read after it; and applies its steps to a document again.
#pragma once

#include "recovery/JournalFormat.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class Document;

struct JournalContents {
    // Whether the magic, the version and the header record were read; nothing else is then.
    bool headerRead = false;
    JournalHeader header;
    std::vector<JournalStep> steps;
    // What lies past the last whole step: its bytes, and how many steps they seem to hold (at
    // least one when any byte does). A large change whose records were cut short counts as one.
    int64_t unreadBytes = 0;
    int64_t unreadSteps = 0;
    // The zeros after the last record: room the writer set aside.
    int64_t reservedBytes = 0;
    // The inserted size of the last change, when its records were cut short (-1 when none was).
    int64_t cutChangeSize = -1;
};

JournalContents ReadJournal(std::span<const uint8_t> bytes);
// The journal at path; headerRead false when it cannot be read at all.
JournalContents ReadJournalFile(const std::string& path);
// Just the header, without reading the steps; false when it is not a journal of ours.
bool ReadJournalHeader(const std::string& path, JournalHeader& header);

struct ReplayOutcome {
    int64_t applied = 0;
    // Steps that did not fit the document (a range past its end): the replay stops at the first.
    int64_t refused = 0;
};

// Makes steps on document, as the user made them: a step taken back that was made in this replay
// is undone, one done again is redone, and every other is applied as the replace it records, so
// that the bytes come out as they were even when the journal began after undoable steps. note
// reads each Note where it stands among the steps.
using NoteReader = std::function<void(std::span<const uint8_t> note)>;
ReplayOutcome ReplayJournal(Document& document, const std::vector<JournalStep>& steps,
                            const NoteReader& note = {});
