// What a nested loop of the spell checker does with the rest of the program while it runs.
#pragma once

#include <QObject>
#include <functional>

class QWidget;
struct AppContext;

namespace spell {

// While it lives: main-window commands are dropped, and a close request for the
// main window, a document or preview window, or `own` is not carried out but
// calls onClose. With Input::Drop every keyboard and mouse event is dropped too.
// Text changes still reach the documents (their change notification marks them
// modified), so typing during the spell dialog still counts.
class NestedLoopGuard : public QObject {
    Q_OBJECT
public:
    enum class Input { Keep, Drop };
    NestedLoopGuard(AppContext& ctx, Input input, QWidget* own, std::function<void()> onClose);
    ~NestedLoopGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isProgramWindow(QObject* watched) const;

    AppContext& ctx_;
    Input input_;
    QWidget* own_;
    std::function<void()> onClose_;
};

}  // namespace spell
