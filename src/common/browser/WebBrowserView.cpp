// SPDX-License-Identifier: GPL-3.0-or-later
// The browser module of both programs: a web engine view behind the BrowserView interface,
// pop-ups and the context menu switched off. BROWSER_ENTRY names the exported function.
#include <QContextMenuEvent>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <vector>

#include "common/BrowserView.h"

namespace common {

namespace {

// Opens no window of its own: window.open and links to new windows give nothing.
class EngineView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return nullptr; }
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
};

class WebBrowserView final : public browser::BrowserView {
public:
    explicit WebBrowserView(QWidget* parent) : view_(new EngineView(parent)) {
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        view_->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        loaded_ = QObject::connect(view_, &QWebEngineView::loadFinished, view_, [this](bool ok) {
            // A copy: a handler may add another.
            const auto handlers = handlers_;
            for (const auto& h : handlers) h(ok);
        });
    }

    // The view may outlive this object (its parent deletes it): it calls nothing here any more.
    ~WebBrowserView() override { QObject::disconnect(loaded_); }

    QWidget* widget() override { return view_; }
    void load(const QUrl& url) override { view_->load(url); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    void stop() override { view_->stop(); }
    void reload() override { view_->reload(); }
    QUrl url() const override { return view_->url(); }
    void addLoadFinishedHandler(std::function<void(bool)> handler) override { handlers_.push_back(std::move(handler)); }
    void readText(std::function<void(const QString&)> handler) override {
        view_->page()->toPlainText([handler](const QString& text) { handler(text); });
    }
    QPointF scrollPosition() const override { return view_->page()->scrollPosition(); }
    void scrollTo(const QPointF& position) override {
        // In a world of its own, so that the page's scripts can neither see nor
        // replace the call; it runs also where the page's scripts are off.
        view_->page()->runJavaScript(
            QString("window.scrollTo(%1, %2);").arg(position.x(), 0, 'f', 1).arg(position.y(), 0, 'f', 1),
            QWebEngineScript::ApplicationWorld);
    }

private:
    EngineView* view_;  // owned by its parent widget
    std::vector<std::function<void(bool)>> handlers_;
    QMetaObject::Connection loaded_;
};

}  // namespace

}  // namespace common

extern "C" Q_DECL_EXPORT common::browser::BrowserView* BROWSER_ENTRY(QWidget* parent) {
    return new common::WebBrowserView(parent);
}
