/*
 * Paints a file's bands and marks scaled to the widget's height and turns mouse positions back
 * into shares of that height. The nested widget reads bands, marks and legend straight from the
 * strip, so the setters of what is painted ask for a repaint. Presses and drags go through Seek to
 * OnSeek, resting the mouse asks OnHint for the tooltip's text, and Escape reaches the cancel
 * callback only while its shortcut is enabled. Seek and cancel callbacks run through the
 * application's Dispatch.
 */
#include "platform/OverviewStrip.h"

#include "platform/Application.h"
#include "platform/qt/CodePage.h"
#include "platform/qt/Color.h"
#include "platform/qt/ControlWidget.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int kMarkWidth = 5;

QColor MarkColor(TStripMark kind, const QPalette& palette) {
    switch (kind) {
    case TStripMark::Page:
        return palette.color(QPalette::Highlight);
    case TStripMark::Change:
        return QColor(230, 40, 40);
    case TStripMark::Hit:
        return QColor(250, 200, 0);
    }
    return Qt::black;
}

// Tooltips are shown as HTML, so a text such as "a<b" must be escaped to appear as written.
QString Escaped(const std::string& text) {
    return AnsiToQString(text).toHtmlEscaped();
}
} // namespace

class TOverviewStrip::Widget : public QWidget {
public:
    explicit Widget(TOverviewStrip& strip) : strip_(strip) {
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        // A press on the strip leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        cancelKey->setContext(Qt::WindowShortcut);
        // An enabled window-wide Escape would take the key from the rest of the window, so it
        // stays off until EnableCancel.
        cancelKey->setEnabled(false);
        connect(cancelKey, &QShortcut::activated, this, [this] {
            if (strip_.onCancel_)
                Application->Dispatch([this] { strip_.onCancel_(); });
        });
    }

    QShortcut* cancelKey;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            strip_.Seek(event->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // A move event has no button of its own; buttons() tells which are held, so moving without
        // the left one does not seek.
        if (event->buttons() & Qt::LeftButton)
            strip_.Seek(event->position().toPoint().y());
    }
    bool event(QEvent* event) override;

private:
    TOverviewStrip& strip_;
};

// The widget is made while the base is being built, before the strip's own members exist, so its
// constructor may only store the reference to the strip.
TOverviewStrip::TOverviewStrip(TComponent* owner)
    : TControl(owner, std::make_unique<Face>(new Widget(*this))) {
    PublishControlProperties();
    SetAccessibleName("Overview");
}

TOverviewStrip::Widget& TOverviewStrip::View() const {
    return ControlWidgetAs<Widget>(*this);
}

void TOverviewStrip::SetParentComponent(TComponent* parent) {
    TControl::SetParentComponent(parent);
    // An explicit hide keeps the strip hidden when its parent is shown later.
    View().hide();
}

void TOverviewStrip::SetBands(std::vector<TColor> colours) {
    bands_ = std::move(colours);
    View().update();
}

void TOverviewStrip::SetMarks(std::vector<TStripMarkSpan> marks) {
    marks_ = std::move(marks);
    View().update();
}

void TOverviewStrip::SetLegend(std::vector<std::pair<TColor, std::string>> legend) {
    // No repaint is needed: the legend is read only when a tooltip is built.
    legend_ = std::move(legend);
}

void TOverviewStrip::SetRegions(std::vector<TStripRegion> regions) {
    regions_ = std::move(regions);
}

void TOverviewStrip::SetDescription(const std::string& text) {
    View().setAccessibleDescription(AnsiToQString(text));
}

std::string TOverviewStrip::Description() const {
    return QStringToAnsi(View().accessibleDescription());
}

void TOverviewStrip::SetShown(bool shown) {
    View().setVisible(shown);
    // The parent has to place its controls again, because the strip takes up or gives back room;
    // without a parent there is nothing to place.
    if (QWidget* parent = View().parentWidget())
        AlignControls(*parent);
}

bool TOverviewStrip::Shown() const {
    // Tells whether the strip itself was hidden, so the answer does not depend on its window being
    // on the screen yet.
    return !View().isHidden();
}

void TOverviewStrip::SetOnCancel(std::function<void()> cancel) {
    onCancel_ = std::move(cancel);
}

void TOverviewStrip::EnableCancel(bool enabled) {
    View().cancelKey->setEnabled(enabled);
}

// Each band fills its share of the height, at least a pixel, so a band of a few bytes in a large
// file still shows; the marks lie over the bands' right part, where the eye looks for them.
void TOverviewStrip::Widget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, palette().color(QPalette::Window));
    const auto count = static_cast<int64_t>(strip_.bands_.size());
    for (int64_t i = 0; i < count; ++i) {
        const TColor colour = strip_.bands_[static_cast<size_t>(i)];
        // Negative values are the system colours; skipping them leaves the ground painted above.
        if (colour < 0)
            continue;
        // Each band's bottom is computed as the next one's top, so rounding leaves no gaps: 3
        // bands on 100 pixels cover 0-33, 33-66 and 66-100. With more bands than pixels, later
        // ones paint over earlier ones in the same row. The product is 64-bit, and without bands
        // the loop never divides by zero.
        const int top = static_cast<int>(i * box.height() / count);
        const int bottom = static_cast<int>((i + 1) * box.height() / count);
        painter.fillRect(0, top, box.width(), std::max(1, bottom - top), ColorFromTColor(colour));
    }
    for (const TStripMarkSpan& mark : strip_.marks_) {
        // A mark from 0.5 to 0.501 on 200 pixels has top and bottom both at 100; the minimum
        // height of 2 below keeps it visible. Marks are drawn in list order, so a later one covers
        // an earlier one.
        const int top = static_cast<int>(mark.from * box.height());
        const int bottom = static_cast<int>(mark.to * box.height());
        const QColor colour = MarkColor(mark.kind, palette());
        if (mark.kind == TStripMark::Page) {
            // The page is a frame rather than a filled block, so the bands inside it stay visible.
            painter.setPen(QPen(colour, 2));
            painter.drawRect(QRect(1, top, box.width() - 2, std::max(2, bottom - top)));
        } else {
            painter.fillRect(box.width() - kMarkWidth, top, kMarkWidth, std::max(2, bottom - top),
                             colour);
        }
    }
}

double TOverviewStrip::ShareAt(int y) const {
    const int height = View().height();
    // A drag may leave the widget, so y can be negative or beyond the height and is clamped. On
    // 200 pixels, y 50 gives 0.25 and y -5 gives 0; a strip without height gives 0.
    return height > 0 ? std::clamp(static_cast<double>(y) / height, 0.0, 1.0) : 0.0;
}

void TOverviewStrip::Seek(int y) {
    // y is captured by reference, so this relies on Dispatch running the call before it returns.
    if (OnSeek)
        Application->Dispatch([&] { OnSeek(ShareAt(y)); });
}

std::string TOverviewStrip::ToolTipAt(int y) const {
    return OnHint ? OnHint(ShareAt(y)) : std::string();
}

bool TOverviewStrip::Widget::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // Without an OnHint the paragraph is empty, but the legend still follows.
    QString html = "<p>" + Escaped(strip_.ToolTipAt(help->pos().y())) + "</p>";
    for (const auto& [colour, meaning] : strip_.legend_)
        html += "<div><span style=\"color:" + ColorFromTColor(colour).name() +
                "\">&#9632;</span> " + Escaped(meaning) + "</div>";
    QToolTip::showText(help->globalPos(), html, this);
    return true;
}
