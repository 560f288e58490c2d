// The browser module: a web engine view behind the BrowserView interface, pop-ups and
// the context menu switched off.
#include <QContextMenuEvent>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <vector>

#include "preview/BrowserView.h"

namespace {

// Opens no window of its own: window.open and links to new windows give nothing.
class EngineView : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return nullptr; }
    // Accepting the event ends it here, so it is not passed on to a parent widget that might show
    // a menu of its own.
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
};

// One connection to the engine's loadFinished signal serves all registered handlers, which are
// kept as long as the view lives.
class WebBrowserView final : public preview::BrowserView {
public:
    explicit WebBrowserView(QWidget* parent) : BrowserView(parent), view_(new EngineView(this)) {
        view_->setObjectName("webEngineView");
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        QWebEngineSettings* s = view_->settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        QObject::connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
            // A copy: a handler may add another.
            const auto handlers = handlers_;
            // Handlers run in the order they were added; one added during this loop first runs
            // when the next load ends.
            for (const auto& h : handlers) h(ok);
        });
    }

    void load(const QUrl& url) override { view_->load(url); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    void stop() override { view_->stop(); }
    void reload() override { view_->reload(); }
    QUrl url() const override { return view_->url(); }
    void addLoadFinishedHandler(std::function<void(bool)> handler) override {
        handlers_.push_back(std::move(handler));
    }
    // The engine delivers the text after this function has returned, so the lambda holds its own
    // copy of the handler. An empty handler would throw when the text arrives.
    void readText(std::function<void(const QString&)> handler) override {
        view_->page()->toPlainText([handler](const QString& text) { handler(text); });
    }

private:
    // A child of this widget, which deletes it.
    EngineView* view_;
    std::vector<std::function<void(bool)>> handlers_;
};

}  // namespace

// C linkage keeps the exported name unmangled, so a lookup by string finds it; the name must stay
// equal to createBrowserViewSymbol. A parent, when given, owns the new view.
extern "C" Q_DECL_EXPORT preview::BrowserView* orvelCreateBrowserView(QWidget* parent) {
    return new WebBrowserView(parent);
}
