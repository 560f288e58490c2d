// SPDX-License-Identifier: GPL-3.0-or-later
// Work done a step at a time whenever the event queue is empty: tasks take turns, all wait while paused.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace framework {

class IdleStep : public QObject {
    Q_OBJECT
public:
    using Step = std::function<void()>;

    explicit IdleStep(QObject* parent = nullptr);

    // Adds a task: its step runs, in turn with the other tasks' steps, one step
    // each time the queue has no pending events, until the task is removed. A
    // step must be short: input waits while it runs. Returns the task's id (never 0).
    int add(Step step);
    // Removes a task. Safe from inside any step: the step that is running is kept
    // until it returns.
    void remove(int id);
    bool has(int id) const;

    // The task of a user that keeps one and replaces it (the background dictionary
    // load): start adds it or replaces its step, stop removes it.
    void start(Step step);
    void stop();
    bool running() const { return own_ != 0; }

    // While paused (nested dialog loops pause it, and pauses nest) no step runs;
    // every task goes on where it was once the last pause ends. With no task, or
    // paused, the loop sleeps until the next event.
    void pause();
    void resume();
    bool paused() const { return pauses_ > 0; }

private:
    struct Task {
        int id;
        Step step;
    };
    void fire();
    void update();

    QTimer timer_;
    std::vector<Task> tasks_;
    std::size_t next_ = 0;
    int lastId_ = 0;
    int own_ = 0;
    int pauses_ = 0;
};

}  // namespace framework
