#include "platform/qt/StalePress.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// The window system's clock counts milliseconds in 32 bits and wraps about every 49 days; a
// release "after" a press by more than a day is a wrap, not a held-up press.
constexpr quint64 kLongestHoldUp = 24ULL * 60 * 60 * 1000;

class StalePressFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!event->spontaneous())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            lastRelease_ = static_cast<QMouseEvent*>(event)->timestamp();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The press is void: the button it belongs to went up before it was delivered.
            if (Stale(static_cast<QMouseEvent*>(event)->timestamp()))
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool Stale(quint64 pressed) const {
        return lastRelease_ > pressed && lastRelease_ - pressed <= kLongestHoldUp;
    }

    quint64 lastRelease_ = 0;
};

} // namespace

void InstallStalePressFilter() {
    static StalePressFilter* filter = nullptr;
    if (filter)
        return;
    filter = new StalePressFilter(qApp);
    qApp->installEventFilter(filter);
}
