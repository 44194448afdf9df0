#include "recovery/JournalReader.h"

#include "document/Document.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using journal::RecordKind;

namespace {
// Walks a span from front to back. Number and Take rely on the caller having made sure, through
// Has, Left or an earlier size check, that enough bytes remain.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // at_ stays within the span, so this subtraction cannot wrap, whereas at_ + count could for a
    // huge count.
    bool Has(size_t count) const { return bytes_.size() - at_ >= count; }
    uint64_t Number(int count) {
        uint64_t value = 0;
        // Lowest byte first: 2C 01 00 00 gives 44 + 256 = 300.
        for (int i = 0; i < count; ++i)
            value |= uint64_t(bytes_[at_ + i]) << (8 * i);
        at_ += count;
        return value;
    }
    std::span<const uint8_t> Take(size_t count) {
        const auto taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    size_t Left() const { return bytes_.size() - at_; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// Covers the length field as well as the payload, so a record whose length was altered fails too.
// A writer must feed both in this order.
uint32_t Checksum(std::span<const uint8_t> length, std::span<const uint8_t> payload) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, length.data(), static_cast<uInt>(length.size()));
    crc = crc32_z(crc, payload.data(), payload.size());
    return static_cast<uint32_t>(crc);
}

// The payload of the record that begins where bytes does, or an empty span when none whole does.
// consumed tells how many bytes the record takes, as its length says.
bool NextRecord(std::span<const uint8_t> bytes, std::span<const uint8_t>& payload,
                size_t& consumed) {
    if (bytes.size() < journal::kRecordPrefix)
        return false;
    Cursor cursor(bytes);
    const uint64_t length = cursor.Number(4);
    const auto crc = static_cast<uint32_t>(cursor.Number(4));
    // The prefix counts as well: a GroupBegin record, with its one-byte payload, takes 8 + 1 = 9
    // bytes.
    consumed = journal::kRecordPrefix + length;
    // Refusing a zero length ends the reading at zeroed room, and assures the parsers of at least
    // the kind byte.
    if (length == 0 || !cursor.Has(length))
        return false;
    payload = cursor.Take(length);
    return Checksum(bytes.first(4), payload) == crc;
}

bool ParseHeader(std::span<const uint8_t> payload, JournalHeader& header) {
    Cursor cursor(payload);
    // The fixed fields come to 1 + 40 + 4 + 8 + 8 + 4 = 65 bytes, so this one test covers each
    // Number call down to the path's length.
    if (!cursor.Has(1 + 8 * 5 + 4 + 8 + 8 + 4) ||
        cursor.Number(1) != static_cast<uint8_t>(RecordKind::Header))
        return false;
    header.file.device = cursor.Number(8);
    header.file.inode = cursor.Number(8);
    header.file.size = static_cast<int64_t>(cursor.Number(8));
    header.file.modifiedNs = static_cast<int64_t>(cursor.Number(8));
    header.file.changedNs = static_cast<int64_t>(cursor.Number(8));
    header.pid = static_cast<int32_t>(cursor.Number(4));
    header.processStart = cursor.Number(8);
    header.createdNs = static_cast<int64_t>(cursor.Number(8));
    const uint64_t pathSize = cursor.Number(4);
    // The path must fill the payload exactly; spare bytes fail the header just as missing ones do.
    if (cursor.Left() != pathSize)
        return false;
    const auto path = cursor.Take(pathSize);
    header.path.assign(path.begin(), path.end());
    return true;
}

bool ParseSaved(Cursor& cursor, SavedFile& saved) {
    if (!cursor.Has(8 * 4 + 4))
        return false;
    saved.device = cursor.Number(8);
    saved.inode = cursor.Number(8);
    saved.size = static_cast<int64_t>(cursor.Number(8));
    saved.fingerprint = cursor.Number(8);
    const uint64_t windows = cursor.Number(4);
    if (saved.size < 0 || cursor.Left() / 16 < windows)
        return false;
    saved.windows.resize(windows);
    for (ByteWindow& window : saved.windows) {
        window.at = static_cast<int64_t>(cursor.Number(8));
        window.length = static_cast<int64_t>(cursor.Number(8));
        if (window.at < 0 || window.length < 0 || window.length > saved.size - window.at)
            return false;
    }
    if (!cursor.Has(4))
        return false;
    const uint64_t pathSize = cursor.Number(4);
    if (cursor.Left() != pathSize)
        return false;
    const auto path = cursor.Take(pathSize);
    saved.path.assign(path.begin(), path.end());
    return true;
}

bool ParseStep(std::span<const uint8_t> payload, JournalStep& step) {
    Cursor cursor(payload);
    const auto kind = static_cast<RecordKind>(cursor.Number(1));
    step.kind = kind;
    switch (kind) {
    case RecordKind::GroupBegin:
    case RecordKind::GroupEnd:
        return cursor.Left() == 0;
    case RecordKind::Replace:
    case RecordKind::Undo:
    case RecordKind::Redo: {
        if (!cursor.Has(16))
            return false;
        step.at = static_cast<int64_t>(cursor.Number(8));
        step.removed = static_cast<int64_t>(cursor.Number(8));
        if (step.at < 0 || step.removed < 0)
            return false;
        const auto inserted = cursor.Take(cursor.Left());
        step.inserted.assign(inserted.begin(), inserted.end());
        return true;
    }
    case RecordKind::UndoOwn:
    case RecordKind::RedoOwn:
        if (cursor.Left() != 24)
            return false;
        step.at = static_cast<int64_t>(cursor.Number(8));
        step.removed = static_cast<int64_t>(cursor.Number(8));
        step.insertedSize = static_cast<int64_t>(cursor.Number(8));
        return step.at >= 0 && step.removed >= 0 && step.insertedSize >= 0;
    case RecordKind::StepBegin:
    case RecordKind::StepEnd:
        if (cursor.Left() != (kind == RecordKind::StepEnd ? 12u : 8u))
            return false;
        step.insertedSize = static_cast<int64_t>(cursor.Number(8));
        if (kind == RecordKind::StepEnd)
            step.checksum = static_cast<uint32_t>(cursor.Number(4));
        return step.insertedSize >= 0;
    case RecordKind::Saved:
        return ParseSaved(cursor, step.saved);
    case RecordKind::Note: {
        const auto note = cursor.Take(cursor.Left());
        step.inserted.assign(note.begin(), note.end());
        return true;
    }
    default:
        return false;
    }
}

bool ReadPreamble(std::span<const uint8_t> bytes, JournalHeader& header, size_t& consumed) {
    if (bytes.size() < journal::kPreambleSize ||
        std::memcmp(bytes.data(), journal::kMagic, sizeof journal::kMagic) != 0)
        return false;
    // The size test above covers the version too, as kPreambleSize is 8 + 4 = 12.
    Cursor version(bytes.subspan(sizeof journal::kMagic));
    if (version.Number(4) != journal::kVersion)
        return false;
    std::span<const uint8_t> payload;
    size_t length = 0;
    if (!NextRecord(bytes.subspan(journal::kPreambleSize), payload, length) ||
        !ParseHeader(payload, header))
        return false;
    // Counted from the start of the file, so the caller can go straight on to the first step.
    consumed = journal::kPreambleSize + length;
    return true;
}

// The records that the length prefixes after a damaged one still frame; a cut or damaged length
// ends the count, the bytes after it counting as one more.
int64_t FramedRecords(std::span<const uint8_t> bytes) {
    // Checksums are not looked at, so intact records behind the damaged one count as well. Three
    // framed records of 20 bytes and 5 stray bytes give 4.
    int64_t count = 0;
    while (!bytes.empty()) {
        ++count;
        if (bytes.size() < journal::kRecordPrefix)
            break;
        Cursor cursor(bytes);
        const uint64_t length = cursor.Number(4);
        if (length == 0 || length > bytes.size() - journal::kRecordPrefix)
            break;
        bytes = bytes.subspan(journal::kRecordPrefix + length);
    }
    return count;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t limit) {
    std::vector<uint8_t> bytes;
    // O_NOFOLLOW makes the open fail when path itself is a symbolic link.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return bytes;
    struct stat info {};
    // fstat asks about the file already open, so the file checked is the one read, even if another
    // takes its name meanwhile.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.resize(std::min<size_t>(static_cast<size_t>(info.st_size), limit));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got =
                pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            // An error or an early end keeps what was read so far; the resize below drops the part
            // left unfilled.
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
    }
    close(fd);
    return bytes;
}
} // namespace

namespace {
// A change framed by a StepBegin, as its records are read: valid only once a StepEnd with its
// size and the checksum of all its bytes closes it.
struct OpenChange {
    size_t stepIndex = 0;
    size_t recordAt = 0;
    int64_t size = 0;
    int64_t read = 0;
    uLong crc = crc32(0L, Z_NULL, 0);

    bool Takes(const JournalStep& step) {
        if (step.kind != RecordKind::Replace && step.kind != RecordKind::Undo &&
            step.kind != RecordKind::Redo)
            return false;
        read += static_cast<int64_t>(step.inserted.size());
        if (!step.inserted.empty())
            crc = crc32_z(crc, step.inserted.data(), step.inserted.size());
        return read <= size;
    }
    bool EndedBy(const JournalStep& step) const {
        return step.insertedSize == size && read == size && step.checksum == crc;
    }
};
} // namespace

namespace {
// Reads the records from at on into the steps until one is damaged or breaks the framing of a
// change, leaving at after the last one read. The change still open there, if any.
std::optional<OpenChange> ReadSteps(std::span<const uint8_t> bytes, size_t& at,
                                    std::vector<JournalStep>& steps) {
    std::optional<OpenChange> change;
    while (at < bytes.size()) {
        std::span<const uint8_t> payload;
        size_t length = 0;
        JournalStep step;
        if (!NextRecord(bytes.subspan(at), payload, length) || !ParseStep(payload, step))
            break;
        if (step.kind == RecordKind::StepBegin) {
            if (change)
                break;
            change = OpenChange{steps.size(), at, step.insertedSize};
        } else if (step.kind == RecordKind::StepEnd) {
            if (!change || !change->EndedBy(step))
                break;
            change.reset();
        } else if (change && !change->Takes(step)) {
            break;
        }
        steps.push_back(std::move(step));
        at += length;
    }
    return change;
}

// The writer sets room aside ahead of its records, in zeros: a journal whose writer was killed
// ends in them, never fewer than a record's prefix. No record has a zero length and a zero
// checksum, so they are no damage; any other rest is.
void CountRest(std::span<const uint8_t> rest, JournalContents& contents) {
    if (rest.size() >= journal::kRecordPrefix &&
        std::all_of(rest.begin(), rest.end(), [](uint8_t byte) { return byte == 0; })) {
        contents.reservedBytes = static_cast<int64_t>(rest.size());
    } else {
        contents.unreadBytes = static_cast<int64_t>(rest.size());
        contents.unreadSteps = FramedRecords(rest);
    }
}
} // namespace

JournalContents ReadJournal(std::span<const uint8_t> bytes) {
    JournalContents contents;
    size_t at = 0;
    if (!ReadPreamble(bytes, contents.header, at)) {
        contents.header = {};
        contents.unreadBytes = static_cast<int64_t>(bytes.size());
        return contents;
    }
    contents.headerRead = true;
    const std::optional<OpenChange> change = ReadSteps(bytes, at, contents.steps);
    CountRest(bytes.subspan(at), contents);
    // A change not whole is none of the document's states: none of it is given, and whatever
    // follows its beginning is taken for the rest of it.
    if (change) {
        contents.steps.resize(change->stepIndex);
        contents.unreadBytes += static_cast<int64_t>(at - change->recordAt);
        contents.unreadSteps = 1;
        contents.cutChangeSize = change->size;
    }
    return contents;
}

JournalContents ReadJournalFile(const std::string& path) {
    return ReadJournal(ReadFileBytes(path, SIZE_MAX));
}

bool ReadJournalHeader(const std::string& path, JournalHeader& header) {
    // A header holds a path, which the system keeps far below this.
    const std::vector<uint8_t> bytes = ReadFileBytes(path, 64 * 1024);
    size_t consumed = 0;
    return ReadPreamble(bytes, header, consumed);
}

namespace {
// Compares an undo or redo with the step recorded for it: place and sizes first, then the bytes.
// The callers make the change while passing the arguments, so the document read here already holds
// its result.
bool Matches(const Document& document, const DocumentChange& change, const JournalStep& step) {
    if (change.at != step.at || change.removed != step.removed ||
        change.inserted != static_cast<int64_t>(step.inserted.size()))
        return false;
    std::vector<uint8_t> now(step.inserted.size());
    return document.Read(change.at, now) == now.size() && now == step.inserted;
}
} // namespace

namespace {
// The steps of a journal applied to a document in their order, with what the replay's own
// history allows: Undo and Redo take back or do again only the steps of this replay.
class Replay {
public:
    Replay(Document& document, const NoteReader& note) : document_(document), note_(note) {}

    // False when the document refuses the step or it does not follow from the steps before.
    bool Applies(const JournalStep& step) {
        try {
            return Apply(step);
        } catch (const std::exception&) {
            return false;
        }
    }
    void CloseGroups() {
        while (groupDepth_-- > 0)
            document_.EndGroup();
    }

private:
    bool Apply(const JournalStep& step) {
        switch (step.kind) {
        case RecordKind::Saved:
            return true;
        case RecordKind::Note:
            if (note_)
                note_(step.inserted);
            return true;
        case RecordKind::GroupBegin:
        case RecordKind::StepBegin:
            BeginGroup();
            return true;
        case RecordKind::GroupEnd:
        case RecordKind::StepEnd:
            return EndGroup();
        case RecordKind::UndoOwn:
        case RecordKind::RedoOwn:
            return TakeOwn(step);
        case RecordKind::Undo:
        case RecordKind::Redo:
            if (HistoryHas(step.kind == RecordKind::Undo))
                return Retrace(step);
            return Replace(step);
        case RecordKind::Replace:
            return Replace(step);
        default:
            return false;
        }
    }

    void BeginGroup() {
        if (groupDepth_++ == 0)
            groupCounted_ = false;
        document_.BeginGroup();
    }
    bool EndGroup() {
        if (groupDepth_ == 0)
            return false;
        --groupDepth_;
        document_.EndGroup();
        return true;
    }
    // Whether the replay's own history has a step to take back (undo) or do again.
    bool HistoryHas(bool undo) const {
        return groupDepth_ == 0 &&
               (undo ? undoable_ > 0 && document_.CanUndo() : redoable_ > 0 && document_.CanRedo());
    }
    void Moved(bool undo) {
        undoable_ += undo ? -1 : 1;
        redoable_ += undo ? 1 : -1;
    }
    // An undo or redo the journal names by the change it made.
    bool TakeOwn(const JournalStep& step) {
        const bool undo = step.kind == RecordKind::UndoOwn;
        if (!HistoryHas(undo))
            return false;
        const DocumentChange change = undo ? document_.Undo() : document_.Redo();
        if (change != DocumentChange{step.at, step.removed, step.insertedSize})
            return false;
        Moved(undo);
        return true;
    }
    // An undo or redo the journal holds the bytes of, made again through the history.
    bool Retrace(const JournalStep& step) {
        const bool undo = step.kind == RecordKind::Undo;
        if (!Matches(document_, undo ? document_.Undo() : document_.Redo(), step))
            return false;
        Moved(undo);
        return true;
    }
    bool Replace(const JournalStep& step) {
        if (step.at > document_.Size() || step.removed > document_.Size() - step.at)
            return false;
        document_.Replace({step.at, step.removed}, step.inserted);
        redoable_ = 0;
        // An undo made as a replace is none to take back: undoing it would do the step it undid
        // again, where the user's next undo takes back the one below that, which is no step of
        // this replay either.
        if (step.kind == RecordKind::Undo)
            return true;
        if (groupDepth_ == 0 || !groupCounted_)
            ++undoable_;
        groupCounted_ = groupCounted_ || groupDepth_ > 0;
        return true;
    }

    Document& document_;
    const NoteReader& note_;
    // The steps of this replay that Undo may take back and Redo do again.
    int64_t undoable_ = 0;
    int64_t redoable_ = 0;
    int groupDepth_ = 0;
    bool groupCounted_ = false;
};
} // namespace

ReplayOutcome ReplayJournal(Document& document, const std::vector<JournalStep>& steps,
                            const NoteReader& note) {
    ReplayOutcome outcome;
    Replay replay(document, note);
    for (size_t index = 0; index < steps.size(); ++index) {
        if (!replay.Applies(steps[index])) {
            outcome.refused = static_cast<int64_t>(steps.size() - index);
            return outcome;
        }
        ++outcome.applied;
    }
    replay.CloseGroups();
    return outcome;
}
