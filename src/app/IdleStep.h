// A step run whenever the event queue is empty, only while it is switched on.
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
    void stop();
    bool running() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> step_;
};
