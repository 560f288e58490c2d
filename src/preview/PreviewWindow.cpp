// SPDX-License-Identifier: GPL-3.0-or-later
// Building, laying out and driving the controls of a preview window.
#include "preview/PreviewWindow.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "common/BrowserView.h"
#include "preview/BrowserLoader.h"
#include "preview/PreviewLayout.h"

namespace preview {

namespace {

const char* const controlNumberProperty = "controlNumber";

void place(QWidget* w, const Box& b) { w->setGeometry(b.x, b.y, b.width, b.height); }

}  // namespace

// When the browser cannot be made, the constructor stops early and the strip and its controls stay
// nullptr. That is why showPage, reloadKeepingPlace and applyLayout test browser_ first.
PreviewWindow::PreviewWindow(int window, int base, std::function<void(int)> refresh, std::string& error)
    : window_(window), base_(base), refresh_(std::move(refresh)) {
    setObjectName(QString("preview%1").arg(window));
    browser_.reset(createBrowserView(this, error));
    if (!browser_) return;
    browser_->widget()->setObjectName("previewBrowser");
    browser_->widget()->setProperty(controlNumberProperty, base + 8);

    // Must exist before the first call of button, which makes it the parent of the new button.
    strip_ = new QFrame(this);
    strip_->setObjectName("previewStrip");
    strip_->setProperty(controlNumberProperty, base + 7);
    strip_->setFrameStyle(QFrame::Panel | QFrame::Raised);

    back_ = button("Back", "backButton", "Previous Page", base + 6);
    next_ = button("Next", "nextButton", "Next Page", base + 5);
    stop_ = button("Stop", "stopButton", "Stop Loading", base + 4);
    refreshButton_ = button("Refresh", "refreshButton", "Refresh View (Same as File-View-Refresh)", base + 3);
    link_ = new QLineEdit(strip_);
    link_->setObjectName("linkField");
    link_->setProperty(controlNumberProperty, base + 2);
    link_->setToolTip("Direct Link Name");
    go_ = button("Go", "goButton", "Connect to named link", base + 1);

    // Going elsewhere forgets a place still to be restored.
    connect(back_, &QPushButton::clicked, this, [this] {
        keepAt_.reset();
        browser_->back();
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        keepAt_.reset();
        browser_->forward();
    });
    connect(stop_, &QPushButton::clicked, this, [this] { browser_->stop(); });
    connect(refreshButton_, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a window built without a callback ignores the
        // click.
        if (refresh_) refresh_(window_);
    });
    connect(go_, &QPushButton::clicked, this, &PreviewWindow::goPressed);
    // The place is used once and then dropped, so a page reached later by a link is not scrolled
    // to it. The load's result is not looked at: a failed load uses the place up as well.
    browser_->addLoadFinishedHandler([this](bool) {
        if (!keepAt_) return;
        browser_->scrollTo(*keepAt_);
        keepAt_.reset();
    });
    applyLayout();
}

PreviewWindow::~PreviewWindow() = default;

QPushButton* PreviewWindow::button(const char* caption, const char* name, const char* tooltip, int number) {
    auto* b = new QPushButton(caption, strip_);
    b->setObjectName(name);
    b->setProperty(controlNumberProperty, number);
    b->setToolTip(tooltip);
    b->setAutoDefault(false);
    return b;
}

void PreviewWindow::showPage(const QUrl& url) {
    if (!browser_) return;
    // Otherwise the load handler would scroll this page to a place noted for an earlier reload.
    keepAt_.reset();
    browser_->load(url);
}

// With the page at y 300, the first call notes 300. A second call before that load has finished
// might find the page at 0, but keepAt_ is already set, so 300 is kept.
void PreviewWindow::reloadKeepingPlace(const QUrl& url) {
    if (!browser_) return;
    // A reload that follows another keeps the place the first one was to restore.
    if (!keepAt_) keepAt_ = browser_->scrollPosition();
    browser_->load(url);
}

void PreviewWindow::goPressed() {
    const QString text = link_->text().trimmed();
    // Blank input returns before keepAt_ is cleared, so a reload under way still restores its
    // place.
    if (text.isEmpty()) return;
    keepAt_.reset();
    // A plain name is looked for in the previewed document's folder first.
    browser_->load(QUrl::fromUserInput(text, linkFolder_));
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void PreviewWindow::applyLayout() {
    if (!browser_) return;
    // The browser and the strip are placed in the window's coordinates, the controls in the
    // strip's. At 600 wide the link field gets 600 - 252 = 348, and Go starts at 348 + 212 = 560.
    const PreviewLayout l = layoutPreview(width(), height());
    place(browser_->widget(), l.browser);
    place(strip_, l.strip);
    place(back_, l.back);
    place(next_, l.next);
    place(stop_, l.stop);
    place(refreshButton_, l.refresh);
    place(link_, l.link);
    place(go_, l.go);
}

}  // namespace preview
