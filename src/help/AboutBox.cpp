// SPDX-License-Identifier: GPL-3.0-or-later
// The About box, drawn from its parameters, the program file's name, its icon and the build date.
#include "help/AboutBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "BuildDate.h"
#include "common/DialogLook.h"
#include "common/QtText.h"
#include "framework/Prompter.h"

namespace help {

namespace {

// Builds the About box from fixed positions and runs it as a modal dialog. showAboutBox gathers
// the texts and the icon, places the box on the parent's screen and keeps the parent disabled
// until the box is gone. The constructor paints the header, icon and separator into pixmaps and
// shows them in labels. A click on the link goes through openLink, which opens the address and
// closes the box.
QString q(const std::string& s) { return common::qttext::toQString(s); }

// The program's small icon, or a theme icon standing in for it.
QPixmap smallIcon(const QIcon& icon, const char* fallbackTheme, int size) {
    QIcon chosen = icon.isNull() ? QIcon::fromTheme(fallbackTheme) : icon;
    if (chosen.isNull()) return {};
    // Starts from the 16 pixel picture even for larger sizes, so 48 gives an enlarged small icon.
    // A null result tells the callers to draw nothing.
    const QPixmap small = chosen.pixmap(QSize(16, 16));
    if (small.isNull()) return {};
    return small.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QFont fontOfSize(int points) {
    QFont f = QApplication::font();
    f.setPointSize(points);
    return f;
}

// A label that acts as a hyperlink.
class LinkLabel : public QLabel {
public:
    // onClick must hold a function, since the mouse handler calls it without a test.
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 255));
        setPalette(p);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Acts on release, so a press that is dragged off the label before letting go does
        // nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onClick_();
    }

private:
    std::function<void()> onClick_;
};

QLabel* picture(QWidget* parent, const char* name, const QRect& place, const QPixmap& pixmap) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setPixmap(pixmap);
    return label;
}

}  // namespace

std::string buildDate() { return aboutDate(buildYear, buildMonth, buildDay); }

QImage drawAboutHeader(const QIcon& icon, const AboutTexts& texts) {
    // A new QImage holds undefined pixels; the two loops below fill rows 0 to 59 and 60 to 69, so
    // none stay that way.
    QImage image(420, 70, QImage::Format_RGB32);
    for (int x = 0; x < 420; ++x) {
        // Top strip: from pure blue at the left to a pale blue at the right.
        const int c = static_cast<int>(std::lround(x / 2.5));
        // The bottom strip fades the other way: 225 at the left, and at x 419 the whole-number
        // division gives 83, leaving 142. The top strip reaches 168 there.
        const int d = 225 - x / 5;
        for (int y = 0; y < 60; ++y) image.setPixel(x, y, qRgb(c, c, 255));
        for (int y = 60; y < 70; ++y) image.setPixel(x, y, qRgb(d, d, 255));
    }
    QPainter p(&image);
    const QPixmap small = smallIcon(icon, "application-x-executable", 48);
    if (!small.isNull()) p.drawPixmap(10, 5, small);
    p.setPen(Qt::white);
    p.setBackgroundMode(Qt::TransparentMode);
    const int flags = Qt::AlignTop | Qt::TextSingleLine;
    p.setFont(fontOfSize(10));
    p.drawText(QRect(70, 10, 340, 30), flags | Qt::AlignLeft, q(texts.heading));
    p.setFont(fontOfSize(16));
    p.drawText(QRect(70, 28, 340, 40), flags | Qt::AlignLeft, q(texts.program));
    // The maker's name ends at x 400 whatever its length.
    p.setFont(fontOfSize(10));
    // The rectangle starts at x -3600, so a long name grows to the left and may run under the
    // other texts.
    p.drawText(QRect(400 - 4000, 35, 4000, 30), flags | Qt::AlignRight, q(texts.maker));
    return image;
}

// opener may be null, in which case the link just closes the box; otherwise it must live as long
// as the box.
AboutBox::AboutBox(QWidget* parent, const AboutTexts& texts, const QIcon& programIcon, framework::DesktopOpener* opener)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      texts_(texts),
      opener_(opener) {
    setObjectName("aboutBox");
    setWindowTitle(q(texts.program));
    setFixedSize(420, 325);
    setModal(true);

    picture(this, "headerPicture", {0, 0, 420, 70}, QPixmap::fromImage(drawAboutHeader(programIcon, texts)));

    QPixmap iconPicture(32, 32);
    // The pixmap starts undefined, and this colour shows through the transparent parts of the
    // icon.
    iconPicture.fill(palette().color(QPalette::Button));
    {
        // The inner block ends the painter before the pixmap is handed to a label.
        QPainter p(&iconPicture);
        const QPixmap small = smallIcon(programIcon, "dialog-information", 32);
        if (!small.isNull()) p.drawPixmap(0, 0, small);
    }
    picture(this, "iconPicture", {20, 100, 32, 32}, iconPicture);

    auto* body = new QLabel(q(texts.body).replace("\r\n", "\n"), this);
    body->setObjectName("bodyText");
    // Plain text keeps a body that contains markup characters from being read as HTML.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setGeometry(70, 100, 330, 145);

    QPixmap line(410, 2);
    line.fill(Qt::white);
    {
        QPainter p(&line);
        p.setPen(QColor(160, 160, 160));
        // Both end points are drawn, so 0 to 409 fills the 410 pixel width. The grey row above the
        // remaining white one looks like a groove.
        p.drawLine(0, 0, 409, 0);
    }
    picture(this, "separatorPicture", {10, 260, 410, 2}, line);

    // A link that leads nowhere is left out, as is one without text.
    if (!texts.link.empty() && !texts.address.empty()) {
        auto* link = new LinkLabel(q(texts.link), this, [this] { openLink(); });
        link->setObjectName("linkLabel");
        link->setGeometry(20, 275, 200, 24);
    }

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    ok->setGeometry(330, 288, 80, 24);
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    common::dialoglook::prepare(this);
}

void AboutBox::openLink() {
    // The box closes whether or not the address could be opened.
    if (opener_) opener_->open(texts_.address);
    accept();
}

// Returns after the box is closed. Without a parent it uses the application's icon and the primary
// screen, and the steps on the parent are skipped.
void showAboutBox(QWidget* parent, const std::string& maker, const std::string& description, const std::string& version,
                  const std::string& address, framework::DesktopOpener* opener) {
    const std::string programFile =
        common::qttext::fromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    const AboutTexts texts = aboutTexts(programFile, maker, description, version, buildDate(), address);
    const QIcon icon = parent ? parent->windowIcon() : QApplication::windowIcon();
    {
        AboutBox box(parent, texts, icon, opener);
        if (parent) {
            parent->setEnabled(false);
            // A dialog is a window of its own: it stays usable while its owner is disabled.
            box.setEnabled(true);
        }
        QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            // Sits 50 pixels above the middle. On a free area of 1920 by 1040 at 0, 0 the centre
            // is 959, 519, so a 420 by 325 box goes to 749, 307.
            box.move(area.center().x() - box.width() / 2, area.center().y() - box.height() / 2 - 50);
        }
        box.exec();
    }
    if (parent) {
        // Must follow exec on every path where the parent was disabled, or the parent would stay
        // unusable.
        parent->setEnabled(true);
        parent->raise();
        parent->activateWindow();
    }
}

}  // namespace help
