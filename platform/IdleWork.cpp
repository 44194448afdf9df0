#include "platform/IdleWork.h"

#include "platform/Application.h"

#include <QTimer>

struct TIdleWork::Runner {
    QTimer timer;
    std::function<bool()> slice;
};

TIdleWork::TIdleWork(std::function<bool()> slice, int pauseMs)
    : runner_(std::make_unique<Runner>()) {
    runner_->slice = std::move(slice);
    runner_->timer.setInterval(pauseMs);
    QObject::connect(&runner_->timer, &QTimer::timeout, [runner = runner_.get()] {
        bool more = false;
        Application->Dispatch([&] { more = runner->slice(); });
        if (!more)
            runner->timer.stop();
    });
}

TIdleWork::~TIdleWork() = default;

void TIdleWork::Start() {
    if (!runner_->timer.isActive())
        runner_->timer.start();
}

void TIdleWork::Stop() {
    runner_->timer.stop();
}

bool TIdleWork::Running() const {
    return runner_->timer.isActive();
}
