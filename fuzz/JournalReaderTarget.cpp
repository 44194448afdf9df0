// The journal reader on any bytes, as a journal cut short, damaged or forged arrives: what it
// reads is exactly the whole steps at the front of the input (a large change only whole), the rest
// being bytes not read and the zeros of room set aside, and its steps made on a document never
// fail worse than a refusal.

#include "document/ContiguousDocument.h"
#include "fuzz/FuzzCheck.h"
#include "recovery/JournalReader.h"
#include "recovery/JournalRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> input(data, size);
    const JournalContents contents = ReadJournal(input);
    Require(contents.unreadBytes >= 0 && static_cast<size_t>(contents.unreadBytes) <= size,
            "the bytes not read lie within the input");
    if (!contents.headerRead) {
        Require(contents.steps.empty(), "no step is read without the header");
        return 0;
    }
    std::vector<uint8_t> again = journal::EncodePreamble(contents.header);
    for (const JournalStep& step : contents.steps) {
        const std::vector<uint8_t> record = journal::EncodeRecord(step);
        again.insert(again.end(), record.begin(), record.end());
    }
    Require(contents.reservedBytes >= 0 &&
                static_cast<size_t>(contents.reservedBytes + contents.unreadBytes) <= size,
            "the room set aside lies within the input");
    const size_t read = size - static_cast<size_t>(contents.unreadBytes + contents.reservedBytes);
    Require(again.size() == read && std::memcmp(again.data(), data, again.size()) == 0,
            "what is read is the whole steps at the front of the input, written again");
    Require(std::all_of(data + read + contents.unreadBytes, data + size,
                        [](uint8_t byte) { return byte == 0; }),
            "the room set aside is zeros");
    Require((contents.unreadSteps > 0) == (contents.unreadBytes > 0),
            "bytes not read count as at least one step not read");

    std::vector<uint8_t> original(64);
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<uint8_t>(i);
    ContiguousDocument document(original);
    const ReplayOutcome outcome = ReplayJournal(document, contents.steps);
    Require(outcome.applied + outcome.refused == static_cast<int64_t>(contents.steps.size()),
            "every step is applied or refused");
    while (document.CanUndo())
        document.Undo();
    std::vector<uint8_t> back(static_cast<size_t>(document.Size()));
    document.Read(0, back);
    Require(back == original, "undoing every step made gives the document back");
    return 0;
}
