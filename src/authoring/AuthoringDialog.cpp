// The authoring dialogs' window, loop and control makers.
#include "authoring/AuthoringDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "common/PathParts.h"
#include "framework/AppContext.h"
#include "common/DialogLook.h"
#include "framework/LoopGuard.h"
#include "framework/MenuLayout.h"
#include "framework/Pictures.h"
#include "framework/Prompter.h"

namespace authoring {

namespace {

constexpr int placeholderNumber = 46;

// The main window is disabled while it lives, and enabled again however the
// scope is left. It is not activated by hand: the window system hands the focus
// back when the dialog goes, and activating it here would let the window area
// make another document window the current one.
class MainWindowDisabled {
public:
    explicit MainWindowDisabled(QWidget* main) : main_(main) {
        if (main_) main_->setEnabled(false);
    }
    ~MainWindowDisabled() {
        if (main_) main_->setEnabled(true);
    }
    MainWindowDisabled(const MainWindowDisabled&) = delete;
    MainWindowDisabled& operator=(const MainWindowDisabled&) = delete;

private:
    QPointer<QWidget> main_;
};

// The dialogs' buttons are as narrow as their tables give them (40 pixels for
// "Cancel"); the style's full inner margins are kept for roomier buttons, and
// these draw their caption within their frame with narrow ones.
class CompactButtonStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ButtonMargin) return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QStyle* compactButtonStyle() {
    static QPointer<CompactButtonStyle> style;
    if (!style) {
        style = new CompactButtonStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

AuthoringDialog::AuthoringDialog(AppContext& ctx, const char* objectName, const QString& title, QPoint position,
                                 QSize inner)
    // A caption and a close box; neither minimise nor maximise, so the dialog
    // cannot vanish while it holds every command.
    : QDialog(ctx.mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(ctx) {
    setObjectName(objectName);
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(inner);
    move(position);
}

void AuthoringDialog::run() {
    MainWindowDisabled disabled(ctx_.mainWindow);
    // A window stays usable while the window it belongs to is disabled.
    setEnabled(true);
    LoopGuard guard(ctx_, this);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    raise();
    activateWindow();
    loop.exec();
    hide();
}

void AuthoringDialog::place(QWidget* control, int number, QRect geometry, const char* tooltip, const char* name) {
    control->setObjectName(name);
    control->setProperty(numberProperty, number);
    control->setGeometry(geometry);
    if (tooltip) control->setToolTip(tooltip);
}

QPushButton* AuthoringDialog::button(QWidget* parent, int number, QRect geometry, const char* caption,
                                     const char* tooltip, const char* name) {
    auto* b = new QPushButton(caption, parent);
    place(b, number, geometry, tooltip, name);
    b->setAutoDefault(false);
    b->setStyle(compactButtonStyle());
    return b;
}

QLabel* AuthoringDialog::label(QWidget* parent, int number, QRect geometry, const char* caption, const char* name) {
    auto* l = new QLabel(caption, parent);
    place(l, number, geometry, nullptr, name);
    return l;
}

QLineEdit* AuthoringDialog::field(QWidget* parent, int number, QRect geometry, const char* tooltip, const char* name,
                                  bool digitsOnly) {
    auto* f = new QLineEdit(parent);
    place(f, number, geometry, tooltip, name);
    if (digitsOnly) f->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), f));
    return f;
}

QComboBox* AuthoringDialog::dropDown(QWidget* parent, int number, QRect geometry, const char* tooltip,
                                     const char* name) {
    auto* c = new QComboBox(parent);
    place(c, number, geometry, tooltip, name);
    // Lists of many names open without measuring every item.
    if (auto* view = qobject_cast<QListView*>(c->view())) view->setUniformItemSizes(true);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QCheckBox* AuthoringDialog::checkBox(QWidget* parent, int number, QRect geometry, const char* caption,
                                     const char* tooltip, const char* name) {
    auto* c = new QCheckBox(caption, parent);
    place(c, number, geometry, tooltip, name);
    return c;
}

QLabel* AuthoringDialog::pictureBox(QWidget* parent, int number, QRect geometry, const char* name) {
    auto* box = new QLabel(parent);
    place(box, number, geometry, nullptr, name);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->setScaledContents(false);
    return box;
}

void AuthoringDialog::finish() { dialoglook::prepare(this); }

void AuthoringDialog::showHelp(const std::string& topic) const { ctx_.showHelpTopic(topic); }

std::string chooseFile(const AppContext& ctx, const std::string& documentFile, const char* title, const char* pattern,
                       const char* filters, int filterIndex) {
    return ctx.prompter->openFile(title, paths::folderPart(documentFile) + pattern, filters, filterIndex);
}

namespace {

QPixmap builtinPicture(int number) {
    Pictures pictures;
    pictures.load();
    return pictures.picture(number);
}

}  // namespace

QPixmap placeholderPicture() { return builtinPicture(placeholderNumber); }

QPixmap toolbarPicture(int commandId) {
    for (const ToolbarEntry& e : toolbarTable())
        if (e.id == commandId && e.picture == ToolbarPicture::Builtin) return builtinPicture(e.builtinNumber);
    return {};
}

}  // namespace authoring
