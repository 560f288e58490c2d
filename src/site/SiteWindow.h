// SPDX-License-Identifier: GPL-3.0-or-later
// The results window of Check Site and Check Page: progress with Cancel while the check runs, then its three lists.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "site/SiteCheck.h"
#include "site/SiteReport.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace site {

class SiteCheckRunner;

// The content of an MDI child window. A check runs in the background on all
// cores while the window (and the whole program) answers; the window polls
// its progress a few times a second. The lists are: problems as
// "file:line: problem", links that were not checked (other servers), and
// pages no other page links to. Enter or a double click on a line asks for
// that page to be opened at that line.
class SiteWindow : public QWidget {
    Q_OBJECT
public:
    enum class Section { Problems = 0, NotChecked = 1, Unlinked = 2 };

    explicit SiteWindow(CheckOptions options = {});
    ~SiteWindow() override;

    // Starts a check, cancelling one still running (its threads end first).
    void startSite(const std::string& folder);
    void startPage(const std::string& folder, const std::string& page, std::string bytes);
    // Asks the running check to stop; the window says so once it has.
    void cancel();
    bool running() const;
    // The last finished check's report; none while one runs or before the first.
    const SiteReport* report() const { return report_ ? &*report_ : nullptr; }
    // Whether Check Again has something to check again.
    void setAgainAvailable(bool available);

    QTreeWidget* list() const { return list_; }
    QTreeWidgetItem* section(Section s) const;
    QProgressBar* progressBar() const { return bar_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* againButton() const { return again_; }
    QString status() const;

signals:
    // A line of the lists was chosen.
    void openAsked(const site::SiteProblem& problem);
    void againAsked();
    // A check has ended, finished or cancelled.
    void checkEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void begin();
    void showProgress();
    void checkDone();
    void fill(const SiteReport& report);
    void activated(QTreeWidgetItem* item);
    void updateButtons();

    CheckOptions options_;
    std::unique_ptr<SiteCheckRunner> runner_;
    std::optional<SiteReport> report_;
    // From the start of a check until its report is shown.
    bool checking_ = false;
    bool againAvailable_ = true;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* again_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QTimer* poll_ = nullptr;
};

}  // namespace site
