/*
 * Turns save records and roll-back notes into line-based text and back, and computes the checksum
 * that a finished record carries. Writing and parsing mirror each other: RecordText and FileText
 * put down the fields in the order that ParseRecord and ReadIdentity take them through one
 * TRecordReader, so a change to one side needs the same change to the other. Both texts open with
 * a magic line and close with "end", and a text that stops short or runs on is refused. The
 * checksum takes the journal's state byte as fixed, so marking the save as done does not change
 * it.
 */
#include "storage/SaveRecord.h"

#include "storage/FileDescriptor.h"
#include "storage/SafeSave.h"
#include "storage/SaveFiles.h"
#include "storage/SaveJournal.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace SaveFiles {

namespace {

constexpr std::string_view kRecordMagic = "orlimo-save-record 1\n";
// ReadRecord holds the file's size to this before it allocates the buffer, and ParseRecord holds
// the text to it again for callers that bring their own.
constexpr size_t kLongestRecord = 16384;
constexpr std::string_view kJournalSuffix = ".bak";
constexpr std::string_view kRecordSuffix = ".rec";
constexpr std::string_view kNoteMagic = "orlimo-roll-back 1\n";
constexpr size_t kLongestNote = 512;

std::string Number(uint64_t value) {
    return std::to_string(value);
}

// Reads "NAME VALUE ...\n" lines and length-counted paths off the front of a record.
class TRecordReader {
public:
    explicit TRecordReader(std::string_view text) : text_(text) {}
    // The word must be followed by a space, so "size" does not match a line that starts with
    // "sizes". On a mismatch nothing is taken off the text.
    bool Word(std::string_view word) {
        if (!text_.starts_with(word) || text_.size() <= word.size() || text_[word.size()] != ' ')
            return false;
        text_.remove_prefix(word.size() + 1);
        return true;
    }
    // from_chars takes decimal digits only: no sign, no leading blank, and a number past 64 bits
    // is an error. The digits are gone from the text even when the character after them is wrong,
    // so a reader that failed here is to be given up, not tried again.
    bool Value(uint64_t& value, char after) {
        const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), value);
        if (error != std::errc() || end == text_.data())
            return false;
        text_.remove_prefix(static_cast<size_t>(end - text_.data()));
        return Take(after);
    }
    bool Signed(int64_t& value, char after) { return Signed(value) && Take(after); }
    // Reads the number as unsigned and then bounds it by INT64_MAX, so that a minus sign is
    // refused and the cast below cannot turn a large number negative.
    bool Signed(int64_t& value) {
        uint64_t read = 0;
        const auto [end, error] = std::from_chars(text_.data(), text_.data() + text_.size(), read);
        if (error != std::errc() || end == text_.data() || read > static_cast<uint64_t>(INT64_MAX))
            return false;
        text_.remove_prefix(static_cast<size_t>(end - text_.data()));
        value = static_cast<int64_t>(read);
        return true;
    }
    // A path is taken by its count and not up to a newline, because a file name may itself hold a
    // newline. The count comes from the text, so it is checked against what is left before
    // anything is copied.
    bool Text(size_t count, std::string& into) {
        if (count > text_.size())
            return false;
        into.assign(text_.substr(0, count));
        text_.remove_prefix(count);
        return Take('\n');
    }
    // The rest of the line, its end taken too.
    bool Line(std::string& into) {
        const size_t end = text_.find('\n');
        if (end == std::string_view::npos)
            return false;
        into.assign(text_.substr(0, end));
        text_.remove_prefix(end + 1);
        return true;
    }
    bool Exactly(std::string_view rest) { return text_ == rest; }
    bool Take(char c) {
        if (text_.empty() || text_.front() != c)
            return false;
        text_.remove_prefix(1);
        return true;
    }

private:
    std::string_view text_;
};

bool IsHexDigest(const std::string& text) {
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The modification time, then the status change time, which a record of an earlier version
// left out.
bool ReadLastTimes(TRecordReader& reader, TSaveRecord& record) {
    // Set first, so that a record used before does not keep an old time when the line has only two
    // numbers.
    record.changedNs = -1;
    if (!reader.Signed(record.modifiedNs))
        return false;
    // Take leaves the text alone when the character differs, so the space can still be tried after
    // the newline: "times 5 7" ends here, while "times 5 7 9" goes on to read 9 as the status
    // change time.
    if (reader.Take('\n'))
        return true;
    return reader.Take(' ') && reader.Signed(record.changedNs, '\n');
}

// Gives an empty string when the name lacks the suffix; ReadRecord by name answers false to an
// empty name, so the result can be passed straight on.
std::string Swapped(const std::string& name, std::string_view from, std::string_view to) {
    if (!name.ends_with(from))
        return {};
    return name.substr(0, name.size() - from.size()) + std::string(to);
}

std::string FileText(const FileIdentity& file) {
    return Number(file.device) + " " + Number(file.inode) + " " +
           Number(static_cast<uint64_t>(file.size)) + " " +
           Number(static_cast<uint64_t>(file.modifiedNs)) + " " +
           Number(static_cast<uint64_t>(file.changedNs)) + "\n";
}

bool ReadIdentity(TRecordReader& reader, FileIdentity& file) {
    return reader.Value(file.device, ' ') && reader.Value(file.inode, ' ') &&
           reader.Signed(file.size, ' ') && reader.Signed(file.modifiedNs, ' ') &&
           reader.Signed(file.changedNs, '\n');
}

} // namespace

std::string RecordText(const TSaveRecord& record) {
    std::string text(kRecordMagic);
    text += "phase " + std::string(1, static_cast<char>(record.phase)) + "\n";
    text += "journal " + Number(record.journalDevice) + " " + Number(record.journalInode) + " " +
            Number(record.journal.size()) + "\n" + record.journal + "\n";
    text += "target " + Number(record.targetDevice) + " " + Number(record.targetInode) + " " +
            Number(record.target.size()) + "\n" + record.target + "\n";
    text += "size " + Number(static_cast<uint64_t>(record.journalSize)) + "\n";
    text += "state " + Number(static_cast<uint64_t>(record.stateAt)) + "\n";
    // An unknown status change time is left out, not written as a number, since Signed would
    // refuse -1 cast to unsigned.
    text += "times " + Number(static_cast<uint64_t>(record.accessedNs)) + " " +
            Number(static_cast<uint64_t>(record.modifiedNs)) +
            (record.changedNs < 0 ? "" : " " + Number(static_cast<uint64_t>(record.changedNs))) +
            "\n";
    text += "sha256 " + (record.checksum.empty() ? std::string("-") : record.checksum) + "\n";
    return text + "end\n";
}

// The fields are filled in as they are read, so after a false return record may be half changed
// and must not be used.
bool ParseRecord(std::string_view text, TSaveRecord& record) {
    if (!text.starts_with(kRecordMagic) || text.size() > kLongestRecord)
        return false;
    TRecordReader reader(text.substr(kRecordMagic.size()));
    uint64_t journalLength = 0;
    uint64_t targetLength = 0;
    std::string phase;
    std::string checksum;
    // The order matters beyond the format: each length is read just before the Text call that uses
    // it, and the first failure stops the chain.
    if (!reader.Word("phase") || !reader.Text(1, phase) || !reader.Word("journal") ||
        !reader.Value(record.journalDevice, ' ') || !reader.Value(record.journalInode, ' ') ||
        !reader.Value(journalLength, '\n') || !reader.Text(journalLength, record.journal) ||
        !reader.Word("target") || !reader.Value(record.targetDevice, ' ') ||
        !reader.Value(record.targetInode, ' ') || !reader.Value(targetLength, '\n') ||
        !reader.Text(targetLength, record.target) || !reader.Word("size") ||
        !reader.Signed(record.journalSize, '\n') || !reader.Word("state") ||
        !reader.Signed(record.stateAt, '\n') || !reader.Word("times") ||
        !reader.Signed(record.accessedNs, ' ') || !ReadLastTimes(reader, record) ||
        !reader.Word("sha256") || !reader.Line(checksum) || !reader.Exactly("end\n"))
        return false;
    // The phase has exactly one character here, as Text(1, phase) succeeded. Before the ready step
    // whatever stands on the checksum line is dropped; a ready record must bring a full digest.
    switch (phase[0]) {
    case static_cast<char>(TRecordPhase::Making):
    case static_cast<char>(TRecordPhase::Made):
        record.checksum.clear();
        break;
    case static_cast<char>(TRecordPhase::Ready):
        if (!IsHexDigest(checksum))
            return false;
        record.checksum = checksum;
        break;
    default:
        return false;
    }
    record.phase = static_cast<TRecordPhase>(phase[0]);
    return true;
}

std::string RecordName(const std::string& journalName) {
    return Swapped(journalName, kJournalSuffix, kRecordSuffix);
}

std::string JournalName(const std::string& recordName) {
    return Swapped(recordName, kRecordSuffix, kJournalSuffix);
}

// The text goes over the old one from the start, and the cut comes after it: bytes left over from
// a longer record would follow "end" and make ParseRecord refuse the whole. The sync is last, so
// that it covers the new length too.
bool WriteRecord(int fd, const TSaveRecord& record, bool sync) {
    const std::string text = RecordText(record);
    return WriteFully(fd, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int64_t>(text.size()), 0, {}) &&
           ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && (!sync || Sync(fd));
}

bool ReadRecord(int fd, TSaveRecord& record) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > static_cast<off_t>(kLongestRecord))
        return false;
    std::string text(static_cast<size_t>(info.st_size), '\0');
    // A file that shrank since fstat gives a short read and is refused.
    return ReadAt(fd, reinterpret_cast<uint8_t*>(text.data()), info.st_size, 0) == info.st_size &&
           ParseRecord(text, record);
}

bool ReadRecord(int state, const std::string& name, TSaveRecord& record) {
    if (name.empty())
        return false;
    // O_NOFOLLOW refuses a symbolic link as the last part of the name, and O_NONBLOCK keeps the
    // open from waiting on a FIFO, which the regular-file check then turns away.
    const TFileDescriptor fd(
        ::openat(state, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return fd.Valid() && ReadRecord(fd.Get(), record);
}

// Written anew from its start: one that a kill cut short ends before its "end", and is no note.
bool WriteRollBackNote(int state, const FileIdentity& before, const FileIdentity& after) {
    const std::string text = std::string(kNoteMagic) + "before " + FileText(before) + "after " +
                             FileText(after) + "end\n";
    const TFileDescriptor fd(
        ::openat(state, RollBackNoteName(after).c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    return fd.Valid() &&
           WriteFully(fd.Get(), reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<int64_t>(text.size()), 0, {}) &&
           ::ftruncate(fd.Get(), static_cast<off_t>(text.size())) == 0;
}

// Call this after the roll-back's last change to the file, its times included: the state taken by
// fstat here is the one the file is later compared with, and a further change would move its
// status change time.
void NoteRollBack(const FileIdentity& before, int fd) {
    struct stat after {};
    const TFileDescriptor state = OpenStateFolder();
    if (state.Valid() && before.changedNs >= 0 && ::fstat(fd, &after) == 0)
        (void)WriteRollBackNote(state.Get(), before, FileIdentity::Of(after));
}

// The file only serves to find the note by device and inode. Whether it is still as the note's
// second identity says is left to the caller to compare.
bool ReadRollBackNote(int state, const FileIdentity& file, FileIdentity& before,
                      FileIdentity& after) {
    const TFileDescriptor fd(::openat(state, RollBackNoteName(file).c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || info.st_nlink != 1 ||
        info.st_size > static_cast<off_t>(kLongestNote))
        return false;
    std::string text(static_cast<size_t>(info.st_size), '\0');
    // The magic is checked before substr below, which throws when its start lies past the end of a
    // shorter text.
    if (ReadAt(fd.Get(), reinterpret_cast<uint8_t*>(text.data()), info.st_size, 0) !=
            info.st_size ||
        !std::string_view(text).starts_with(kNoteMagic))
        return false;
    TRecordReader reader(std::string_view(text).substr(kNoteMagic.size()));
    return reader.Word("before") && ReadIdentity(reader, before) && reader.Word("after") &&
           ReadIdentity(reader, after) && reader.Exactly("end\n");
}

// The name depends on device and inode alone, so a later roll-back of the same file writes over
// its earlier note.
std::string RollBackNoteName(const FileIdentity& file) {
    return "roll-back-" + Number(file.device) + "-" + Number(file.inode) + ".note";
}

bool IsRollBackNoteName(std::string_view name) {
    return name.starts_with("roll-back-") && name.ends_with(".note");
}

void RemoveRollBackNote(int state, const FileIdentity& file) {
    (void)::unlinkat(state, RollBackNoteName(file).c_str(), 0);
}

std::string JournalChecksum(int fd, int64_t size, int64_t stateAt) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 || size < 0)
        return {};
    std::vector<uint8_t> buffer(size_t{1} << 20);
    for (int64_t at = 0; at < size;) {
        const int64_t piece = std::min(static_cast<int64_t>(buffer.size()), size - at);
        if (ReadAt(fd, buffer.data(), piece, at) != piece)
            return {};
        // Only the copy in the buffer is changed, never the journal. With pieces of 1048576 bytes,
        // a state byte at 1048600 falls in the second piece, at index 24.
        if (stateAt >= at && stateAt < at + piece)
            buffer[static_cast<size_t>(stateAt - at)] = static_cast<uint8_t>(kSaving);
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(piece)) != 1)
            return {};
        at += piece;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the closing null. The 32 bytes of the digest become 64 lower-case
        // characters, the form that IsHexDigest asks for.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

} // namespace SaveFiles
