// SPDX-License-Identifier: GPL-3.0-or-later
// Pathlet's window: Help menu, Back, Next, Stop, address box, Go, separator, browser view and status bar.
#pragma once

#include <QWidget>
#include <functional>

class QAction;
class QFrame;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;

namespace viewer {

class ViewerWindow : public QWidget {
    Q_OBJECT
public:
    // Height of the status bar strip at the bottom of the client area.
    static constexpr int statusHeight = 21;

    // The maker's address becomes the third Help entry's caption; an empty one leaves the entry out.
    ViewerWindow(const QString& title, const QString& makerAddress);

    // The area below the menu bar that holds the controls; the browser view's parent.
    QWidget* clientArea() const { return client_; }
    // Puts the browser view into its place; the window lays it out from then on.
    void setBrowserWidget(QWidget* browser);
    // Places the controls for the client area's size; runs on every resize.
    void layoutControls();

    void setStatus(const QString& text);
    QString status() const;
    QString addressText() const;

    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* goButton() const { return go_; }
    QLineEdit* addressBox() const { return address_; }
    QMenuBar* menuBar() const { return menuBar_; }

    // Commands of the menu and the close box, handled by the viewer.
    std::function<void()> onContents, onContact, onMaker, onAbout, onExit, onClose;
    std::function<void()> onBack, onNext, onStop, onGo;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QMenuBar* menuBar_;
    QWidget* client_;
    QPushButton* back_;
    QPushButton* next_;
    QPushButton* stop_;
    QLineEdit* address_;
    QPushButton* go_;
    QFrame* separator_;
    QWidget* browser_ = nullptr;
    QStatusBar* statusBar_;
};

}  // namespace viewer
