// SPDX-License-Identifier: GPL-3.0-or-later
// Zero-timeout timer: the toolkit fires it only after the pending events are handled.
#include "framework/IdleStep.h"

#include <algorithm>

namespace framework {

IdleStep::IdleStep(QObject* parent) : QObject(parent) {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &IdleStep::fire);
}

void IdleStep::fire() {
    if (pauses_ > 0 || tasks_.empty()) return;
    if (next_ >= tasks_.size()) next_ = 0;
    // A copy runs, so the step may remove or replace any task, itself included.
    const Step step = tasks_[next_].step;
    ++next_;
    if (step) step();
}

void IdleStep::update() {
    // A zero-interval timer also fires inside nested loops, so a pause stops it.
    if (!tasks_.empty() && pauses_ == 0)
        timer_.start();
    else
        timer_.stop();
}

int IdleStep::add(Step step) {
    const int id = ++lastId_;
    tasks_.push_back(Task{id, std::move(step)});
    update();
    return id;
}

void IdleStep::remove(int id) {
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](const Task& t) { return t.id == id; });
    if (it == tasks_.end()) return;
    // The tasks after the removed one move up: the turn stays with the one that was next.
    if (static_cast<std::size_t>(it - tasks_.begin()) < next_) --next_;
    tasks_.erase(it);
    if (id == own_) own_ = 0;
    update();
}

bool IdleStep::has(int id) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [id](const Task& t) { return t.id == id; });
}

void IdleStep::start(Step step) {
    const auto it = std::find_if(tasks_.begin(), tasks_.end(), [this](const Task& t) { return t.id == own_; });
    if (own_ && it != tasks_.end())
        it->step = std::move(step);
    else
        own_ = add(std::move(step));
    update();
}

void IdleStep::stop() { remove(own_); }

void IdleStep::pause() {
    ++pauses_;
    update();
}

void IdleStep::resume() {
    if (pauses_ > 0) --pauses_;
    update();
}

}  // namespace framework
