/*
 * Opens both files, streams each difference to standard output as the comparison reports it, and
 * turns the outcome into an exit status. Failures raised while opening or comparing end up in
 * RunDiff's handlers, which print them and return the status for trouble.
 */
#include "app/DiffCommand.h"

#include "compare/ComparedFile.h"
#include "compare/Comparison.h"
#include "document/ByteSource.h"
#include "document/Document.h"
#include "storage/Exceptions.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace {

constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

int Trouble(const std::string& message, const std::string& reason = {}) {
    std::fprintf(stderr, "orlimo: %s%s%s\n", message.c_str(), reason.empty() ? "" : ": ",
                 reason.c_str());
    return kTrouble;
}

int CompareOnTerminal(const ComparedFile& a, const ComparedFile& b) {
    // The same file under two names differs in nothing, whatever its size.
    if (a.device == b.device && a.inode == b.inode)
        return kSame;
    bool differ = false;
    CompareEvents events;
    // Called back during CompareDocuments, so the captured flag must outlive that call; it is read
    // only afterwards.
    events.found = [&differ](const Difference& difference) {
        differ = true;
        const std::string line = DifferenceLine(difference) + '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    };
    // Nothing sets this flag, so the comparison is never asked to stop early.
    const std::atomic<bool> stopped{false};
    CompareDocuments(*a.document, *b.document, {}, events, stopped);
    // Output is buffered, so a full disk may show only at the flush; ferror also catches an
    // earlier fwrite that failed. Either outranks the result, since the listing may be cut short.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        return Trouble(EWriteError().Message());
    return differ ? kDiffer : kSame;
}

} // namespace

int RunDiff(const std::string& first, const std::string& second) {
    try {
        const ComparedFile a = OpenComparedFile(TFilePath::FromNative(first));
        const ComparedFile b = OpenComparedFile(TFilePath::FromNative(second));
        return CompareOnTerminal(a, b);
    } catch (const Exception& failure) {
        return Trouble(failure.Message(), failure.Reason());
    } catch (const SourceReadError& failure) {
        return Trouble(failure.what());
    } catch (const std::exception& failure) {
        return Trouble(failure.what());
    }
}
