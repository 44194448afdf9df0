#include "platform/Histogram.h"

#include "platform/Application.h"
#include "platform/qt/ControlWidget.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>

class THistogram::Widget : public QWidget {
public:
    explicit Widget(THistogram& histogram) : histogram_(histogram) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPalette& colours = palette();
        painter.fillRect(rect(), colours.color(QPalette::Base));
        for (int value = 0; value < 256; ++value) {
            const int left = value * width() / 256;
            const int right = std::max(left + 1, (value + 1) * width() / 256);
            const int bar = histogram_.BarHeight(value);
            const QColor colour = colours.color(value == histogram_.marked_ ? QPalette::Highlight
                                                                            : QPalette::WindowText);
            painter.fillRect(left, height() - bar, right - left, bar, colour);
        }
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawLine(0, height() - 1, width(), height() - 1);
    }

    void mousePressEvent(QMouseEvent* event) override {
        const int value = histogram_.ValueAt(event->position().toPoint().x());
        if (event->button() == Qt::LeftButton && histogram_.OnChoose)
            Application->Dispatch([&] { histogram_.OnChoose(value); });
    }

    bool event(QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        const int value = histogram_.ValueAt(help->pos().x());
        QToolTip::showText(help->globalPos(),
                           QString("%1: %2")
                               .arg(value, 2, 16, QChar('0'))
                               .toUpper()
                               .arg(histogram_.counts_[static_cast<size_t>(value)]),
                           this);
        return true;
    }

private:
    THistogram& histogram_;
};

THistogram::THistogram(TComponent* owner)
    : TControl(owner, std::make_unique<Face>(new Widget(*this), QPalette::Base)) {
    PublishControlProperties();
    Bars().setMouseTracking(true);
    SetAccessibleName("Histogram of byte values");
}

THistogram::Widget& THistogram::Bars() const {
    return ControlWidgetAs<Widget>(*this);
}

void THistogram::SetCounts(const std::array<uint64_t, 256>& counts) {
    counts_ = counts;
    Bars().update();
}

void THistogram::SetMarked(int value) {
    marked_ = value;
    Bars().update();
}

int THistogram::ValueAt(int x) const {
    const int width = Bars().width();
    return width > 0 ? std::clamp(x * 256 / width, 0, 255) : 0;
}

// log(1 + count) against the greatest, with at least two pixels for any count.
int THistogram::BarHeight(int value) const {
    const uint64_t count = counts_[static_cast<size_t>(value)];
    if (count == 0)
        return 0;
    const uint64_t most = *std::max_element(counts_.begin(), counts_.end());
    const double share =
        std::log1p(static_cast<double>(count)) / std::log1p(static_cast<double>(most));
    return std::max(2, static_cast<int>(share * (Bars().height() - 2)));
}
