// Zero-timeout timer: the toolkit fires it only after the pending events are handled.
#include "app/IdleStep.h"

IdleStep::IdleStep(QObject* parent) : QObject(parent) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (step_) step_();
    });
}

void IdleStep::start(std::function<void()> step) {
    step_ = std::move(step);
    timer_.start();
}

void IdleStep::stop() {
    timer_.stop();
    step_ = nullptr;
}
