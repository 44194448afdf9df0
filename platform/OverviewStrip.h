// A narrow strip beside the grid that maps a whole file from top to bottom: bands drawn in their
// colours, marks drawn over them (the page shown, changes, hits), a press or a drag telling the
// place under the mouse, and a tooltip and a legend asked for where the mouse rests. Screen
// readers hear its regions as its description. It starts hidden; shown or hidden, it has its
// window place its controls again, so the window while it is hidden is as without it.
#pragma once

#include "platform/Control.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a mark over the bands stands for; each kind has its own colour.
enum class TStripMark : uint8_t { Page, Change, Hit };

struct TStripMarkSpan {
    // The share of the file from the top where the mark begins and ends, 0 to 1.
    double from = 0;
    double to = 0;
    TStripMark kind = TStripMark::Page;
};

// A region of the file as a screen reader hears it, and where the strip draws it.
struct TStripRegion {
    double from = 0;
    double to = 0;
    std::string text;
};

class TOverviewStrip : public TControl {
public:
    explicit TOverviewStrip(TComponent* owner);

    // The bands, top to bottom, evenly sharing the strip's height; a band of a system colour
    // (clSystemColor) shows the strip's ground: a band not yet known.
    void SetBands(std::vector<TColor> colours);
    void SetMarks(std::vector<TStripMarkSpan> marks);
    const std::vector<TStripMarkSpan>& Marks() const { return marks_; }
    // What each colour means, shown below the tooltip's text.
    void SetLegend(std::vector<std::pair<TColor, std::string>> legend);
    // What a screen reader hears of the strip beside its name, and the items of its list.
    void SetDescription(const std::string& text);
    std::string Description() const;
    void SetRegions(std::vector<TStripRegion> regions);
    int RegionCount() const { return static_cast<int>(regions_.size()); }
    // For 0 <= index < RegionCount().
    const TStripRegion& Region(int index) const { return regions_[static_cast<size_t>(index)]; }
    void SetShown(bool shown);
    bool Shown() const;
    // Escape while the strip's work runs: what cancels it; enabled only while set to.
    void SetOnCancel(std::function<void()> cancel);
    void EnableCancel(bool enabled);

    // The share from the top at a press, or at each move of a drag.
    std::function<void(double share)> OnSeek;
    // The tooltip's text for the share from the top where the mouse rests.
    std::function<std::string(double share)> OnHint;

    void SetParentComponent(TComponent* parent) override;

private:
    // The strip on the screen, with its cancel key, is platform/'s.
    class Widget;
    Widget& View() const;
    double ShareAt(int y) const;
    void Seek(int y);
    std::string ToolTipAt(int y) const;

    std::vector<TColor> bands_;
    std::vector<TStripMarkSpan> marks_;
    std::vector<std::pair<TColor, std::string>> legend_;
    std::vector<TStripRegion> regions_;
    std::function<void()> onCancel_;
};
