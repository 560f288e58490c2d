// A step run whenever the event queue is empty, only while it is switched on and not paused.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class IdleStep : public QObject {
    Q_OBJECT
public:
    explicit IdleStep(QObject* parent = nullptr);
    // While on, step runs once each time the queue has no pending events; off, the
    // loop sleeps until the next event.
    void start(std::function<void()> step);
    // Switches the step off. Safe from inside the step itself: the step that is
    // running is kept until it returns.
    void stop();
    bool running() const { return on_; }

    // While paused (nested dialog loops pause it, and pauses nest) the step does
    // not run; it goes on where it was once the last pause ends.
    void pause();
    void resume();
    bool paused() const { return pauses_ > 0; }

private:
    void fire();
    void update();

    QTimer timer_;
    std::function<void()> step_;
    bool on_ = false;
    int pauses_ = 0;
};
