// The status bar: text panels of designed widths, left to right, each one label. A panel marked
// ShrinkToFit draws a text too wide for it in a smaller font, down to a floor, and offers the whole
// text as its tooltip.
#pragma once

#include "platform/Control.h"

#include <QFrame>

#include <memory>
#include <vector>

class QLabel;
class TextFit;

class TStatusBar : public QFrame, public TControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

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
    std::unique_ptr<TextFit> fit_;
    int border_ = 0;
};
