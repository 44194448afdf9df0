// The status bar on the screen: its panels' labels, the texts they hold whether or not they show
// them shortened, and the progress bar.
#pragma once

#include "platform/StatusBar.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QShortcut;
class TextFit;

class TStatusBar::Widget : public QFrame {
public:
    Widget();
    ~Widget() override;

    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);
    void SetPanelText(int index, const std::vector<std::string>& forms);
    int SmallestTextPixels() const;
    void SetPanelHint(int index, const std::string& hint);
    std::string PanelHint(int index) const;
    std::string PanelToolTip(int index) const;
    void ShowProgress(const std::string& text, int64_t done, int64_t total);
    void HideProgress();
    bool ProgressShown() const;
    std::string ProgressText() const;

    // The panels' labels, left to right.
    QList<QLabel*> Panels() const { return QList<QLabel*>(panels_.begin(), panels_.end()); }

    void SetPanels(const TPropValue& panels);
    void PlacePanels();

    std::vector<QLabel*> panels_;
    std::vector<int> widths_;
    int border_ = 0;
    std::function<void()> onCancel_;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitText(size_t index);
    void ElideText(size_t index);
    void MakeProgressBar();
    // Offers told (the whole text where the panel shows less of it) and the panel's hint.
    void Tell(size_t index, const QString& told);

    std::vector<QString> texts_; // what each panel holds, whether or not it is shortened
    std::vector<bool> shrinkToFit_;
    std::vector<QString> hints_;
    std::vector<QString> told_; // the tooltip's text before the hint
    std::unique_ptr<TextFit> fit_;
    // The desktop's small size, asked once: asking the font configuration costs more than the
    // rest of a page's drawing. 0 until asked, and again once the fonts or the theme change.
    mutable int desktopSmallPixels_ = 0;
    QProgressBar* progress_ = nullptr;
    QShortcut* cancelKey_ = nullptr;
};
