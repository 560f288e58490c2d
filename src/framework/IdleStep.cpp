// Zero-timeout timer: the toolkit fires it only after the pending events are handled.
#include "framework/IdleStep.h"

IdleStep::IdleStep(QObject* parent) : QObject(parent) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &IdleStep::fire);
}

void IdleStep::fire() {
    if (!on_ || pauses_ > 0 || !step_) return;
    // A copy runs, so the step may stop or replace itself while it runs.
    const std::function<void()> step = step_;
    step();
}

void IdleStep::update() {
    // A zero-interval timer also fires inside nested loops, so a pause stops it.
    if (on_ && pauses_ == 0)
        timer_.start();
    else
        timer_.stop();
}

void IdleStep::start(std::function<void()> step) {
    step_ = std::move(step);
    on_ = true;
    update();
}

void IdleStep::stop() {
    on_ = false;
    step_ = nullptr;
    update();
}

void IdleStep::pause() {
    ++pauses_;
    update();
}

void IdleStep::resume() {
    if (pauses_ > 0) --pauses_;
    update();
}
