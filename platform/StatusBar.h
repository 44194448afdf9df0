// The status bar: text panels of designed widths, left to right, each one label. A panel marked
// ShrinkToFit draws a text too wide for it in a smaller font, down to the desktop's small font
// size, shortens at its end what is still too wide, and offers the whole text as its tooltip and
// to screen readers; any other panel shortens such a text in its middle, so that both ends of a
// long path stay in view, and offers the whole text as its tooltip and to screen readers. Beside
// the panels, a progress bar for work behind the window, which Escape cancels while it shows.
#pragma once

#include "platform/Control.h"

#include <cstdint>
#include <functional>
#include <vector>

class TStatusBar : public TControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    int PanelCount() const;
    // index must be below PanelCount().
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);
    // Shows the first of forms, longest first, that a ShrinkToFit panel shows whole in its own
    // font size, or else the last, smaller or shortened if need be; the first is the tooltip and
    // what a screen reader hears.
    void SetPanelText(int index, const std::vector<std::string>& forms);
    int PanelWidth(int index) const;
    // The size no ShrinkToFit panel draws below: the desktop's small font size, never above the
    // bar's own.
    int SmallestTextPixels() const;
    // A line the panel's tooltip adds below its text, and screen readers hear as its
    // description; empty for none.
    void SetPanelHint(int index, const std::string& hint);
    std::string PanelHint(int index) const;
    std::string PanelToolTip(int index) const;

    // Shows the progress bar with text (a "%p" in it stands for the percentage) at done of total.
    void ShowProgress(const std::string& text, int64_t done, int64_t total);
    void HideProgress();
    bool ProgressShown() const;
    std::string ProgressText() const;
    // What Escape does while the progress bar shows; nothing when not set.
    void SetOnCancelProgress(std::function<void()> cancel);

    // The bar on the screen is platform/'s (platform/qt/StatusBarWidget.h).
    class Widget;

private:
    Widget& Bar() const;
};
