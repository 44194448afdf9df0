/*
 * Shows a row of fixed-width text panels, with a progress bar laid over or after their end while
 * work runs. TStatusBar forwards to its Widget, which keeps several lists (labels, texts, widths,
 * hints and so on) where one index means the same panel in each. A new text passes through
 * SetPanelText to FitText or ElideText, which choose what the label can show, and on to Tell,
 * which builds the tooltip. The full text stays in texts_, so PanelText does not depend on how
 * much of it was shown.
 */
#include "platform/StatusBar.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/ControlWidget.h"
#include "platform/qt/StatusBarWidget.h"
#include "platform/qt/TextFit.h"

#include <QAccessible>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>

#include <algorithm>

namespace {
constexpr int kPanelGap = 2;
// Narrower than this the bar tells nothing; it then covers the end of the last panels.
constexpr int kMinProgressWidth = 160;
// The bar counts in thousandths of the total, because QProgressBar takes int values while the
// amounts are 64-bit.
constexpr int kProgressRange = 1000;
// The usual small size of the desktops that name one, for those that do not.
constexpr int kUsualSmallPoints = 8;
} // namespace

// A desktop without a small font of its own answers with one no smaller than its general one.
int TStatusBar::Widget::SmallestTextPixels() const {
    // Zero means not worked out yet; the font and theme events in event() set it back to zero, so
    // the next call asks the desktop again.
    if (desktopSmallPixels_ == 0) {
        QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
        const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (QFontInfo(small).pixelSize() >= QFontInfo(general).pixelSize())
            small.setPointSize(kUsualSmallPoints);
        desktopSmallPixels_ = QFontInfo(small).pixelSize();
    }
    // The bar's own font is read at each call and caps the answer: with 11 pixels from the desktop
    // and a bar font of 9, the result is 9.
    return std::min(desktopSmallPixels_, QFontInfo(font()).pixelSize());
}

bool TStatusBar::Widget::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ThemeChange:
        desktopSmallPixels_ = 0;
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

TStatusBar::Widget::Widget() : fit_(std::make_unique<TextFit>()) {}

TStatusBar::Widget::~Widget() = default;

TStatusBar::TStatusBar(TComponent* owner) : TControl(owner, std::make_unique<Face>(new Widget)) {
    PublishControlProperties();
    Publish("BorderWidth", [this](const TPropValue& v) {
        Bar().border_ = static_cast<int>(v.AsInt());
        Bar().PlacePanels();
    });
    Publish("Panels", [this](const TPropValue& v) { Bar().SetPanels(v); });
    // SimplePanel, SizeGrip and UseSystemFont are read and change nothing in the bar.
    Publish("SimplePanel", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("SizeGrip", [](const TPropValue& v) { (void)v.AsBool(); });
    Publish("UseSystemFont", [](const TPropValue& v) { (void)v.AsBool(); });
}

TStatusBar::Widget& TStatusBar::Bar() const {
    return ControlWidgetAs<Widget>(*this);
}

TStatusBar::~TStatusBar() = default;

int TStatusBar::PanelCount() const {
    return static_cast<int>(Bar().panels_.size());
}

std::string TStatusBar::PanelText(int index) const {
    return Bar().PanelText(index);
}

void TStatusBar::SetPanelText(int index, const std::string& text) {
    Bar().SetPanelText(index, text);
}

void TStatusBar::SetPanelText(int index, const std::vector<std::string>& forms) {
    Bar().SetPanelText(index, forms);
}

int TStatusBar::PanelWidth(int index) const {
    // This is the designed width, even where the bar's right edge cuts the panel off. A bad index
    // throws, a negative one too, since it turns into a huge size_t.
    return Bar().widths_.at(static_cast<size_t>(index));
}

int TStatusBar::SmallestTextPixels() const {
    return Bar().SmallestTextPixels();
}

void TStatusBar::SetPanelHint(int index, const std::string& hint) {
    Bar().SetPanelHint(index, hint);
}

std::string TStatusBar::PanelHint(int index) const {
    return Bar().PanelHint(index);
}

std::string TStatusBar::PanelToolTip(int index) const {
    return Bar().PanelToolTip(index);
}

void TStatusBar::ShowProgress(const std::string& text, int64_t done, int64_t total) {
    Bar().ShowProgress(text, done, total);
}

void TStatusBar::HideProgress() {
    Bar().HideProgress();
}

bool TStatusBar::ProgressShown() const {
    return Bar().ProgressShown();
}

std::string TStatusBar::ProgressText() const {
    return Bar().ProgressText();
}

void TStatusBar::SetOnCancelProgress(std::function<void()> cancel) {
    Bar().onCancel_ = std::move(cancel);
}

// Panels keep their designed widths, left to right; what the bar is too narrow for is cut off at
// its right edge rather than squeezed.
void TStatusBar::Widget::PlacePanels() {
    // With a border of 2 and widths of 50 and 80, the panels start at 2 and 54, and left ends at
    // 136.
    int left = border_;
    const int height = std::max(this->height() - 2 * border_, 0);
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i]->setGeometry(left, border_, widths_[i], height);
        left += widths_[i] + kPanelGap;
    }
    if (progress_) {
        // The progress bar takes the room after the last panel, or the minimum width if that is
        // more. Continuing the example, a bar 400 wide gives it 262 pixels from x = 136; a bar 250
        // wide has only 112 left, so it gets 160 from x = 88 and covers part of the second panel.
        const int width = std::max(this->width() - border_ - left, kMinProgressWidth);
        progress_->setGeometry(std::max(this->width() - border_ - width, 0), border_, width,
                               height);
    }
}

void TStatusBar::Widget::MakeProgressBar() {
    progress_ = new QProgressBar(this);
    progress_->setObjectName("Progress");
    progress_->setAccessibleName("Progress");
    progress_->setRange(0, kProgressRange);
    progress_->setTextVisible(true);
    progress_->hide();
    // Escape works wherever the focus is in the window, so the shortcut is enabled only while
    // progress is shown; otherwise it would take the key from the window's other uses.
    cancelKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelKey_->setContext(Qt::WindowShortcut);
    cancelKey_->setEnabled(false);
    connect(cancelKey_, &QShortcut::activated, this, [this] {
        if (onCancel_)
            Application->Dispatch([this] { onCancel_(); });
    });
    // The new bar has missed the earlier layouts, and without this it would have no proper place
    // until the next resize.
    PlacePanels();
}

void TStatusBar::Widget::ShowProgress(const std::string& text, int64_t done, int64_t total) {
    if (!progress_)
        MakeProgressBar();
    // A total of zero or less shows an empty bar; 3 of 8 gives 375. The clamp below holds a done
    // count beyond the total at the full range.
    const int64_t value = total > 0 ? done * kProgressRange / total : 0;
    progress_->setFormat(AnsiToQString(text));
    progress_->setValue(static_cast<int>(std::clamp<int64_t>(value, 0, kProgressRange)));
    progress_->show();
    // Keeps the bar above the panel labels it may overlap.
    progress_->raise();
    cancelKey_->setEnabled(true);
}

void TStatusBar::Widget::HideProgress() {
    if (!progress_)
        return;
    progress_->hide();
    cancelKey_->setEnabled(false);
}

bool TStatusBar::Widget::ProgressShown() const {
    // Asks whether the bar itself was hidden, not whether it is on screen, so the answer holds
    // while the window is hidden or minimised.
    return progress_ && !progress_->isHidden();
}

std::string TStatusBar::Widget::ProgressText() const {
    // Qt fills in %p, %v and %m here, so the result differs from the text given to ShowProgress
    // where that contains them.
    return progress_ ? QStringToAnsi(progress_->text()) : std::string();
}

void TStatusBar::Widget::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlacePanels();
}

void TStatusBar::Widget::SetPanels(const TPropValue& panels) {
    // Each panel adds one entry to every list, even an empty hint, which keeps the indexes in
    // step. Panels are appended to those already present.
    for (const TPropValue& panel : panels.items) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText); // file names and paths show as written
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setIndent(2);
        const TPropValue* text = panel.Field("Text");
        texts_.push_back(text ? AnsiToQString(text->AsText()) : QString());
        label->setText(texts_.back());
        const TPropValue* width = panel.Field("Width");
        widths_.push_back(width ? static_cast<int>(width->AsInt()) : 50);
        const TPropValue* fit = panel.Field("ShrinkToFit");
        shrinkToFit_.push_back(fit && fit->AsBool());
        // A narrow panel's word needs every pixel it has: its text starts at the frame.
        if (shrinkToFit_.back())
            label->setIndent(0);
        hints_.emplace_back();
        told_.emplace_back();
        panels_.push_back(label);
    }
    PlacePanels();
}

std::string TStatusBar::Widget::PanelText(int index) const {
    return QStringToAnsi(texts_.at(static_cast<size_t>(index)));
}

// A screen reader is told of every new text, as it is of a status bar's message.
void TStatusBar::Widget::SetPanelText(int index, const std::string& text) {
    const auto i = static_cast<size_t>(index);
    const QString shown = AnsiToQString(text);
    // Compares whole texts, not the shortened ones on the label, so an unchanged text costs no
    // fitting and no announcement. The checked at() also guards the plain indexing below.
    if (texts_.at(i) == shown)
        return;
    texts_[i] = shown;
    if (shrinkToFit_[i]) {
        FitText(i);
    } else {
        ElideText(i);
    }
    QAccessibleEvent changed(panels_[i], QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void TStatusBar::Widget::SetPanelText(int index, const std::vector<std::string>& forms) {
    const auto i = static_cast<size_t>(index);
    // A panel that does not shrink takes the first form, and an empty list clears the text.
    if (forms.empty() || !shrinkToFit_.at(i)) {
        SetPanelText(index, forms.empty() ? std::string() : forms.front());
        return;
    }
    QLabel& label = *panels_[i];
    // The frame on both sides, the indent and one spare pixel come off: a width of 50 with a frame
    // of 1 and no indent leaves 47.
    const int room = widths_[i] - 2 * label.frameWidth() - label.indent() - 1;
    // A shorter form in the bar's own size reads better than a longer one in a smaller size; only
    // the shortest is made smaller, if need be, and shortened where even that is too wide.
    const int designed = QFontInfo(font()).pixelSize();
    // Stops at the first form that fits, or at the last one without measuring it, so chosen is a
    // valid index even when none fits.
    size_t chosen = 0;
    while (chosen + 1 < forms.size() &&
           !fit_->Fits(font(), AnsiToQString(forms[chosen]), room, designed))
        ++chosen;
    SetPanelText(index, forms[chosen]);
    const QString whole = AnsiToQString(forms.front());
    // Must follow SetPanelText, whose FitText has just told the chosen form: the tooltip and
    // screen readers get the first form instead. It also runs when the chosen form was already
    // shown, since another list may share that short form.
    Tell(i, whole);
    label.setAccessibleName(whole);
}

// Smaller down to the desktop's small size, and no further: what is still too wide is shortened
// at its end, whole in the tooltip and for screen readers.
void TStatusBar::Widget::FitText(size_t index) {
    QLabel& label = *panels_[index];
    const QString& whole = texts_[index];
    const int room = widths_[index] - 2 * label.frameWidth() - label.indent() - 1;
    const int smallest = SmallestTextPixels();
    // Measured from the bar's own font, not the label's present one, so a panel shrunk for a long
    // text can grow back for a short one.
    const int pixels = fit_->PixelSize(font(), whole, room, smallest);
    if (label.font().pixelSize() != pixels) {
        QFont fitted = font();
        fitted.setPixelSize(pixels);
        label.setFont(fitted);
    }
    const bool fits = fit_->Fits(font(), whole, room, smallest);
    // The label's metrics are read after its font was set above, so the shortening matches the
    // size really drawn.
    label.setText(fits ? whole : label.fontMetrics().elidedText(whole, Qt::ElideRight, room));
    Tell(index, whole);
    // With an empty accessible name Qt offers the label's own text, which is already whole when it
    // fits.
    label.setAccessibleName(fits ? QString() : whole);
}

void TStatusBar::Widget::ElideText(size_t index) {
    QLabel& label = *panels_[index];
    const QString& whole = texts_[index];
    const int room = widths_[index] - 2 * label.frameWidth() - label.indent() - 1;
    // Cutting in the middle keeps both ends readable, such as the start of a path and its file
    // name.
    const QString shown = label.fontMetrics().elidedText(whole, Qt::ElideMiddle, room);
    label.setText(shown);
    // Text shown in full needs no tooltip of its own, which leaves just the hint, if there is one.
    const QString told = shown == whole ? QString() : whole;
    Tell(index, told);
    label.setAccessibleName(told);
}

// Remembers what was told, so that SetPanelHint can rebuild the tooltip without fitting the text
// again.
void TStatusBar::Widget::Tell(size_t index, const QString& told) {
    QLabel& label = *panels_[index];
    told_[index] = told;
    const QString& hint = hints_[index];
    // Text and hint take a line each when both exist; if either is empty, the sum is simply the
    // other, with no stray line break.
    label.setToolTip(hint.isEmpty() || told.isEmpty() ? told + hint : told + "\n" + hint);
    label.setAccessibleDescription(hint);
}

void TStatusBar::Widget::SetPanelHint(int index, const std::string& hint) {
    const auto i = static_cast<size_t>(index);
    const QString given = AnsiToQString(hint);
    if (hints_.at(i) == given)
        return;
    hints_[i] = given;
    Tell(i, told_[i]);
}

std::string TStatusBar::Widget::PanelHint(int index) const {
    return QStringToAnsi(hints_.at(static_cast<size_t>(index)));
}

std::string TStatusBar::Widget::PanelToolTip(int index) const {
    return QStringToAnsi(panels_.at(static_cast<size_t>(index))->toolTip());
}
