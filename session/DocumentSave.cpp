#include "session/DocumentSave.h"

#include "document/Document.h"
#include "document/FileBlockSource.h"
#include "recovery/RecoveryJournal.h"
#include "recovery/SavedFile.h"
#include "storage/Exceptions.h"

#include <memory>

namespace {

// The file the document reads its unchanged bytes from, when it reads them from a file.
std::shared_ptr<const FileBlockSource> FileSourceOf(const Document& document) {
    std::shared_ptr<const ByteSource> source = document.Source();
    const FileBlockSource* file = source ? source->File() : nullptr;
    return file ? std::shared_ptr<const FileBlockSource>(std::move(source), file) : nullptr;
}

// Our own write over the file the source reads, bracketed for the source's checks.
class TOwnWrite {
public:
    explicit TOwnWrite(std::shared_ptr<const FileBlockSource> file) : file_(std::move(file)) {
        if (file_)
            file_->BeginOwnWrite();
    }
    ~TOwnWrite() {
        if (file_)
            file_->EndOwnWrite();
    }
    TOwnWrite(const TOwnWrite&) = delete;
    TOwnWrite& operator=(const TOwnWrite&) = delete;

private:
    std::shared_ptr<const FileBlockSource> file_;
};

// The file that will hold the document's bytes, with a fingerprint of them read from the
// document, over every stretch written in place when the save writes only those.
SavedFile SavedAs(const Document& document, const TFilePath& path, const FileIdentity& file,
                  const std::optional<std::vector<TSaveRange>>& changed) {
    std::vector<ByteWindow> stretches;
    if (changed)
        for (const TSaveRange& range : *changed)
            stretches.push_back({range.at, range.length});
    SavedFile saved{path.Native(), file.device, file.inode,
                    file.size,     0,           FingerprintWindows(file.size, stretches)};
    const std::optional<uint64_t> fingerprint =
        Fingerprint(saved.windows, [&document](int64_t at, std::span<uint8_t> into) {
            return document.Read(at, into) == into.size();
        });
    if (!fingerprint)
        throw EWriteError();
    saved.fingerprint = *fingerprint;
    return saved;
}
} // namespace

namespace {
// A document that is still one run of bytes in memory (a file as loaded) is handed over in place;
// an edited one is read piece by piece as the save writes it.
void ReadFrom(const Document& document, TSaveSource& contents) {
    contents.count = document.Size();
    // A visit gives bytes read from a file in a buffer of its own, gone when it ends: only bytes
    // that lie in memory are handed over in place.
    const std::shared_ptr<const ByteSource> source = document.Source();
    if (!source || source->Memory()) {
        int blocks = 0;
        document.Visit({0, contents.count}, 0, contents.count, false,
                       [&](const DocumentBlock& block) {
                           contents.whole = block.bytes.data();
                           return ++blocks < 2;
                       });
        if (blocks != 1)
            contents.whole = nullptr;
    }
    contents.read = [&document](int64_t at, uint8_t* into, int64_t length) {
        if (document.Read(at, {into, static_cast<size_t>(length)}) != static_cast<size_t>(length))
            throw EWriteError();
    };
}

// While the file is still the one opened, only the ranges changed since need writing: the
// count of their bytes.
int64_t OnlyChangedOver(const Document& document, const FileIdentity& opened,
                        TSaveSource& contents) {
    int64_t changedBytes = 0;
    if (!opened.Known())
        return 0;
    std::optional<std::vector<ByteRange>> ranges = document.UnsavedRanges();
    if (!ranges)
        return 0;
    contents.opened = opened;
    contents.changed.emplace();
    for (const ByteRange& range : *ranges) {
        contents.changed->push_back({range.start, range.size});
        changedBytes += range.size;
    }
    return changedBytes;
}

// The source's own bytes are copied file to file where they come from a file.
void CopiedFrom(const Document& document, const std::shared_ptr<const FileBlockSource>& file,
                int64_t changedBytes, TSaveSource& contents) {
    contents.sourceFd = file->Fd();
    contents.runs = [&document](int64_t at, int64_t length, const auto& run) {
        document.VisitRuns({at, length}, [&run](const DocumentRun& piece) {
            run(piece.at, piece.length, piece.sourceOffset);
        });
    };
    contents.sourceUnchanged = [file] { return !file->ChangedEvenInOwnWrite(); };
    contents.keepOld = [file](int64_t at, const uint8_t* old, int64_t length) {
        file->KeepOldBytes(at, {old, static_cast<size_t>(length)});
    };
    // The old bytes of what a save writes over stay in memory for the document; past a bound the
    // file is written anew instead, which leaves the opened one to the source.
    if (file->KeptBytes() + changedBytes > kMostChangedInPlace)
        contents.changed.reset();
}
} // namespace

std::string SaveDocument(const Document& document, const TFilePath& path,
                         const TSaveProgress& progress, const FileIdentity& opened,
                         FileIdentity* saved, RecoveryJournal* journal) {
    TSaveSource contents;
    ReadFrom(document, contents);
    const int64_t changedBytes = OnlyChangedOver(document, opened, contents);
    const std::shared_ptr<const FileBlockSource> file = FileSourceOf(document);
    if (file)
        CopiedFrom(document, file, changedBytes, contents);
    contents.saved = [saved](const FileIdentity& now) {
        if (saved)
            *saved = now;
    };
    if (journal && !journal->Failed())
        contents.committing = [&](const FileIdentity& now) {
            journal->RecordSaved(SavedAs(document, path, now, contents.changed));
        };
    const TOwnWrite own(file);
    return SaveFileSafely(path, contents, progress);
}
