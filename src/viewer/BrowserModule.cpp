// Pathlet's browser module: the web view on Qt WebEngine, loaded by the viewer at run time.
#include <QContextMenuEvent>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "BrowserView.h"

namespace {

// A page that opens no further windows: every pop-up request is refused.
class NoPopupPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

class WebEngineBrowser : public viewer::BrowserView {
public:
    explicit WebEngineBrowser(QWidget* parent) : view_(new QWebEngineView(parent)) {
        view_->setObjectName("browserView");
        auto* page = new NoPopupPage(view_);
        page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        view_->setPage(page);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
    }

    QWidget* widget() override { return view_; }
    void navigate(const QUrl& address) override { view_->load(address); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    void stop() override { view_->stop(); }
    QUrl address() const override { return view_->url(); }

private:
    QWebEngineView* view_;  // owned by its parent widget
};

}  // namespace

extern "C" Q_DECL_EXPORT viewer::BrowserView* pathletCreateBrowserView(QWidget* parent) {
    return new WebEngineBrowser(parent);
}
