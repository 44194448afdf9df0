// File > Compare With... and Next and Previous Difference in the main window, and what the
// Compare window asks of the main window: its document compared behind it (the commands that
// change the document wait meanwhile), a difference shown on its page, and one side's bytes
// taken into its document as one step.
#pragma once

#include "document/ByteRange.h"
#include "platform/BackgroundJob.h"
#include "platform/Form.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class Document;
class TFilePath;
class TForm1;

class CompareCommands {
public:
    explicit CompareCommands(TForm1& editor);
    ~CompareCommands();
    CompareCommands(const CompareCommands&) = delete;
    CompareCommands& operator=(const CompareCommands&) = delete;

    THandlerTable Handlers();

    // What the Compare window does when File > Compare With... has chosen path, and on Next
    // (forward) and Previous Difference; nullptr for none.
    using CompareWith = std::function<void(const TFilePath& path)>;
    using Step = std::function<void(bool forward)>;
    void SetWindow(CompareWith compareWith, Step step);

    // Runs work on the main window's document behind the window, as its other byte work runs:
    // after a load still under way, and holding the commands that change the document until
    // done has run. A comparison still running is given up first, its done not run.
    void
    StartBehind(std::function<void(const Document& document, TBackgroundJob::TWorker& worker)> work,
                TBackgroundJob::TProgress progress, TBackgroundJob::TDone done);
    // Asks the comparison behind the window to stop; its done still follows.
    void CancelBehind();
    // Gives the comparison behind the window up at once; its done never runs.
    void EndBehind();
    bool RunningBehind() const;

    // The document shown and how far it has been changed: another value once another file is
    // shown or its bytes change.
    using Version = std::pair<int64_t, uint64_t>;
    Version DocumentVersion() const;

    // Shows range of the main window's document selected on its page (its cursor on the place
    // where an empty one lies).
    void ShowInDocument(ByteRange range);
    // Puts bytes in place of range of the main window's document as one undo step, after its
    // pending cell edit is written back; waits for work behind the window first.
    void Take(ByteRange range, std::vector<uint8_t> bytes);

private:
    void CompareWith1Click();
    TForm1& editor_;
    CompareWith compareWith_;
    Step step_;
};
