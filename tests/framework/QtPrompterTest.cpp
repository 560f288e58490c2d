// SPDX-License-Identifier: GPL-3.0-or-later
// The real boxes and choosers behind the prompter, driven once each through their own widgets.
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "framework/ModalLoops.h"
#include "framework/QtPrompter.h"
#include "support/OrvelFixture.h"

namespace {

// Types text into the chooser's file name field and presses its accept button,
// as a user would, once the chooser has listed its folder (it accepts only
// names it knows).
void typeName(QWidget* chooser, const QString& text) {
    auto* list = chooser->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 10000))
        << "the chooser never listed its folder";
    auto* field = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr) << "the chooser has no file name field";
    // Set whole rather than typed key by key: typing opens the name completer,
    // whose pop-up would take the click meant for the button.
    field->setFocus();
    field->setText(text);
    auto* box = chooser->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "the chooser has no accept button";
}

class QtPrompterTest : public ::testing::Test {
protected:
    ModalLoops loops;
    QtPrompter prompter{loops};
    TempFolder folder;
};

}  // namespace

TEST_F(QtPrompterTest, OpenAndSaveChoosersTakeTheTypedNameAndShowTitleFiltersAndFolder) {
    writeBytes(folder.path() + "a.txt", "a");
    writeBytes(folder.path() + "page.htm", "p");
    const std::string filters = "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";
    QStringList shownFilters;
    QString shownTitle, shownFolder;
    whenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr);
        shownTitle = d->windowTitle();
        shownFilters = d->nameFilters();
        shownFolder = d->directory().absolutePath();
        typeName(d, "page.htm");
    });
    const std::string opened = prompter.openFile("Open File", folder.path() + "*.txt", filters, 1);
    EXPECT_EQ(opened, folder.path() + "page.htm");
    EXPECT_EQ(shownTitle, "Open File");
    EXPECT_EQ(shownFilters, (QStringList{"Text (*.txt)", "HTML (*.htm *.html)", "All Files (*)"}));
    EXPECT_EQ(shownFolder.toStdString() + "/", folder.path());

    whenModalShown([&](QWidget* w) { typeName(w, "new name.htm"); });
    EXPECT_EQ(prompter.saveFile("Save File", folder.path() + "Untitled.txt", filters, 0),
              folder.path() + "new name.htm");

    // Several files at once.
    whenModalShown([&](QWidget* w) { typeName(w, "\"a.txt\" \"page.htm\""); });
    EXPECT_EQ(prompter.openFiles("Add Files", folder.path(), filters, 2),
              (std::vector<std::string>{folder.path() + "a.txt", folder.path() + "page.htm"}));

    // Cancel gives nothing.
    whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(prompter.openFile("Open File", folder.path(), filters, 0), "");
}

TEST_F(QtPrompterTest, FolderChooserTakesAFolder) {
    std::filesystem::create_directory(folder.path() + "site");
    whenModalShown([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Download To");
        // The folder's name typed, then the chooser's accept button.
        auto* field = w->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setText(QString::fromStdString(folder.path() + "site"));
        auto* box = w->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(box, nullptr);
        QPushButton* accept = box->button(QDialogButtonBox::Open);
        ASSERT_NE(accept, nullptr);
        QTest::mouseClick(accept, Qt::LeftButton);
    });
    EXPECT_EQ(prompter.folder("Download To", folder.path()), folder.path() + "site");
}

TEST_F(QtPrompterTest, TextInputShowsItsPresetAndMasksWhenAsked) {
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "plain");
        QLineEdit::EchoMode mode = QLineEdit::Normal;
        QString preset;
        whenModalShown([&](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            mode = field->echoMode();
            preset = field->text();
            field->selectAll();
            // Typed keys are ASCII in the test tool; the accented letter comes as an input method would.
            field->insert(QString::fromUtf8("caf\xC3\xA9"));
            QTest::keyClicks(field, " page");
            QTest::keyClick(field, Qt::Key_Return);
        });
        const auto answer = prompter.textInput("Drumlo Orvel 3", "I need a page title", "My Title Page", masked);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, "caf\xC3\xA9 page");
        EXPECT_EQ(preset, "My Title Page");
        EXPECT_EQ(mode, masked ? QLineEdit::Password : QLineEdit::Normal);
    }
    whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(prompter.textInput("t", "p", "", false).has_value());
}

TEST_F(QtPrompterTest, ColourChooserStartsAtTheColourAndReturnsTheChoice) {
    QColor startedAt;
    whenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(d, nullptr);
        startedAt = d->currentColor();
        d->setCurrentColor(QColor(0x12, 0x34, 0x56));
        auto* box = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Stored colours are red + green * 256 + blue * 65536.
    const auto chosen = prompter.colour(colour::fromRgb(255, 0, 0));
    EXPECT_EQ(startedAt, QColor(255, 0, 0));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, colour::fromRgb(0x12, 0x34, 0x56));
    whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(prompter.colour(0).has_value());
}
