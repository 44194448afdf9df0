// View > Overview, View > Strings and Edit > Statistics of Selection: the strip beside the grid
// that maps the whole file by what its bytes are, filled a slice at a time between the window's
// events and redone where an edit touched; the file's type in the first status panel's tooltip;
// and the windows of the statistics and the strings, which app/ hands in.
#pragma once

#include "document/ByteRange.h"
#include "overview/core/OverviewMap.h"
#include "platform/Form.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Document;
class TForm1;
class TIdleWork;
class TMenuItem;
class TOverviewStrip;

class OverviewCommands {
public:
    // form's description holds the strip (OverviewStrip1) and the commands' menu items.
    explicit OverviewCommands(TForm1& form);
    ~OverviewCommands();
    OverviewCommands(const OverviewCommands&) = delete;
    OverviewCommands& operator=(const OverviewCommands&) = delete;

    // The commands' handlers, bound when the window's description is read, before the commands
    // themselves are made: each runs those that owner holds by then.
    static THandlerTable Handlers(const std::unique_ptr<OverviewCommands>& owner);

    // What shows the statistics or the strings of a range (the selection, or the whole file);
    // nullptr for none.
    using RangeShow = std::function<void(ByteRange range)>;
    void SetStatisticsShow(RangeShow show) { statisticsShow_ = std::move(show); }
    void SetStringsShow(RangeShow show) { stringsShow_ = std::move(show); }

    // The file's type in libmagic's words, "unknown" when it cannot tell.
    const std::string& FileType() const { return fileType_; }
    const OverviewMap& Map() const { return map_; }
    // Looks at the window now, as its timer does: a file opened, the page moved, a change made;
    // nothing while work runs behind the window.
    void Refresh();

private:
    void Overview1Click();
    void Statistics1Click();
    void Strings1Click();
    ByteRange ChosenRange() const;

    void Watch(const std::shared_ptr<Document>& document);
    void ShowFileType(const Document& document);
    void StartFill();
    bool FillSlice();
    void ShowBands();
    void ShowMarks();
    void Seek(double share);
    std::string HintAt(double share) const;

    TForm1& form_;
    TOverviewStrip* strip_;
    TMenuItem* item_;
    OverviewMap map_;
    std::weak_ptr<Document> watched_;
    std::unique_ptr<TIdleWork> fill_;
    std::unique_ptr<TIdleWork> poll_;
    std::string fileType_;
    std::string typeHint_;
    bool changed_ = false;
    bool unreadableTold_ = false;
    // Escape gave the pass up; it goes on after the next change, file or showing.
    bool cancelled_ = false;
    int64_t shownPage_ = -1;
    std::optional<int64_t> shownHit_;
    RangeShow statisticsShow_;
    RangeShow stringsShow_;
};
