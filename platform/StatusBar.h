// The status bar: text panels of designed widths, left to right, each one label. A panel marked
// ShrinkToFit draws a text too wide for it in a smaller font, down to a floor, and offers the whole
// text as its tooltip.
#pragma once

#include "platform/Control.h"

#include <QFrame>

#include <vector>

class QLabel;

class TStatusBar : public QFrame, public TControl {
public:
    explicit TStatusBar(TComponent* owner);

    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // index must be below PanelCount().
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);
    int PanelWidth(int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetPanels(const TPropValue& panels);
    void PlacePanels();
    void FitText(size_t index);

    std::vector<QLabel*> panels_;
    std::vector<int> widths_;
    std::vector<bool> shrinkToFit_;
    int border_ = 0;
};
