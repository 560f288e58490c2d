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

namespace framework {

namespace {

// Types text into the chooser's file name field and presses its accept button,
// as a user would, once the chooser has listed its folder (it accepts only
// names it knows).
void typeName(QWidget* chooser, const QString& text) {
    // The widgets are found by the object names Qt gives them in its own file dialog. A native
    // platform chooser has no such children, and the lookup would give null.
    auto* list = chooser->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    // The file system model fills in the background, so rows under the root index appear some time
    // after the dialog does. The folder must hold at least one file the list shows, or this waits
    // the full ten seconds and fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 10000))
        << "the chooser never listed its folder";
    auto* field = chooser->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr) << "the chooser has no file name field";
    // Set whole rather than typed key by key: typing opens the name completer,
    // whose pop-up would take the click meant for the button. The field has the
    // focus as while typing, so the chooser does not put the name of a file its
    // list selects in place of what was typed.
    chooser->activateWindow();
    field->setFocus();
    // Activation and focus go through the window system and may arrive later, so the text is set
    // only after the field really has the focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000)) << "the name field never got the focus";
    field->setText(text);
    auto* box = chooser->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(box, nullptr);
    // The button is sought by role because its caption differs between opening and saving, while
    // the accept role is the same in both.
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    // Reached only when the loop found no accept button, since a click returns from the function.
    ADD_FAILURE() << "the chooser has no accept button";
}

// The names the chooser's list shows, once it has listed them.
QStringList listedNames(QWidget* chooser) {
    auto* list = chooser->findChild<QListView*>("listView");
    // Without a list the result is empty, so a caller waiting for a number of names times out with
    // its own message instead of following a null pointer.
    if (!list) return {};
    QStringList names;
    const QModelIndex root = list->rootIndex();
    // Only rows directly under the root index are read, from column 0, which holds the file name.
    for (int row = 0; row < list->model()->rowCount(root); ++row)
        names << list->model()->index(row, 0, root).data().toString();
    // Sorted so that callers can compare with a fixed list whatever order the view uses.
    names.sort();
    return names;
}

QString nameField(QWidget* chooser) {
    auto* field = chooser->findChild<QLineEdit*>("fileNameEdit");
    // An absent field reads as empty, which then fails the caller's comparison with the preset.
    return field ? field->text() : QString();
}

class QtPrompterTest : public ::testing::Test {
protected:
    // Declared before prompter, which is built from it: members are constructed in this order and
    // destroyed in reverse.
    ModalLoops loops;
    QtPrompter prompter{loops};
    // GoogleTest builds a new fixture object for each test, so files written by one test do not
    // turn up in another's chooser.
    testsupport::TempFolder folder;
};

}  // namespace

TEST_F(QtPrompterTest, OpenAndSaveChoosersTakeTheTypedNameAndShowTitleFiltersAndFolder) {
    testsupport::writeBytes(folder.path() + "a.txt", "a");
    testsupport::writeBytes(folder.path() + "page.htm", "p");
    // Captions and patterns alternate between the bars, and several patterns of one caption are
    // separated by semicolons. Three pairs stand here, and the calls below pass 1, 0 and 2 as the
    // filter to start with.
    const std::string filters = "Text (*.txt)|*.txt|HTML (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*";
    QStringList shownFilters;
    QString shownTitle, shownFolder;
    testsupport::whenModalShown([&](QWidget* w) {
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
    // The patterns come out in Qt's form: blanks replace the semicolons, and *.* turns into *,
    // which also matches names without a dot.
    EXPECT_EQ(shownFilters, (QStringList{"Text (*.txt)", "HTML (*.htm *.html)", "All Files (*)"}));
    // absolutePath ends without a slash while folder.path() has one, hence the slash added for the
    // comparison.
    EXPECT_EQ(shownFolder.toStdString() + "/", folder.path());

    testsupport::whenModalShown([&](QWidget* w) { typeName(w, "new name.htm"); });
    // The name does not exist yet and contains a blank. It comes back with its own .htm, although
    // the filter chosen here is the text one.
    EXPECT_EQ(prompter.saveFile("Save File", folder.path() + "Untitled.txt", filters, 0),
              folder.path() + "new name.htm");

    // Several files at once.
    testsupport::whenModalShown([&](QWidget* w) { typeName(w, "\"a.txt\" \"page.htm\""); });
    // Quoted names separated by a blank are the toolkit's notation for several files. The result
    // is compared as a vector, so the order counts too.
    EXPECT_EQ(prompter.openFiles("Add Files", folder.path(), filters, 2),
              (std::vector<std::string>{folder.path() + "a.txt", folder.path() + "page.htm"}));

    // Cancel gives nothing.
    testsupport::whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(prompter.openFile("Open File", folder.path(), filters, 0), "");
}

TEST_F(QtPrompterTest, APresetPatternIsTheInitialNameAndFiltersTheList) {
    // Six files with six extensions, so each preset below matches exactly one of them.
    for (const char* name : {"a.htm", "b.gif", "c.bmp", "d.mid", "e.bdy", "f.txt"})
        testsupport::writeBytes(folder.path() + name, "x");
    // The only filter admits all files, so a list reduced to one name can only be the work of the
    // preset pattern.
    const std::string all = "All Files (*.*)|*.*";
    for (const char* preset : {"*.htm", "*.gif", "*.bmp", "*.mid", "*.bdy"}) {
        SCOPED_TRACE(preset);
        QString shownName;
        QStringList shown;
        testsupport::whenModalShown([&](QWidget* w) {
            shownName = nameField(w);
            // Filtering happens some time after the dialog appears, so the list is polled until a
            // single name is left.
            EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames(w).size() == 1; }, 10000))
                << "the list never came down to the files the preset matches";
            shown = listedNames(w);
            // Escape ends the chooser without a choice, which is why both calls below expect an
            // empty string.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // One preset goes through saveFile and the others through openFile, so both choosers are
        // covered.
        if (std::string(preset) == "*.bdy")
            EXPECT_EQ(prompter.saveFile("Save Body Settings", folder.path() + preset, all, 0), "");
        else
            EXPECT_EQ(prompter.openFile("Open", folder.path() + preset, all, 0), "");
        EXPECT_EQ(shownName, preset);
        // Fatal, because first() on the next line needs a list that is not empty.
        ASSERT_EQ(shown.size(), 1) << shown.join(", ").toStdString();
        // mid(1) drops the star: *.htm becomes .htm, the ending the remaining name must have.
        EXPECT_TRUE(shown.first().endsWith(QString(preset).mid(1))) << shown.first().toStdString();
    }
}

TEST_F(QtPrompterTest, OpenWithAPatternInTheNameFieldFiltersInsteadOfTakingIt) {
    for (const char* name : {"a.gif", "b.gif", "c.txt"}) testsupport::writeBytes(folder.path() + name, "x");
    // Opening and saving must treat a pattern alike, so the same steps run for both.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QStringList afterPreset, afterTyped;
        testsupport::whenModalShown([&](QWidget* w) {
            auto* list = w->findChild<QListView*>("listView");
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames(w).size() == 2; }, 10000))
                << "the list never came down to the files the preset matches";
            // The accept button is pressed while the field holds a pattern. The chooser has to
            // stay open and keep listing the two gif files.
            typeName(w, "*.gif");  // Open with the preset still in the field
            EXPECT_TRUE(w->isVisible()) << "a pattern is no file to take";
            afterPreset = listedNames(w);
            auto* field = w->findChild<QLineEdit*>("fileNameEdit");
            field->setText("*.txt");
            // The second way to accept, Return in the field, with a pattern that differs from the
            // preset: the list must change from the two gif files to c.txt.
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(QTest::qWaitFor([&] { return listedNames(w) == QStringList{"c.txt"}; }, 10000))
                << "the typed pattern never filtered the list";
            afterTyped = listedNames(w);
            // A real name at last closes the chooser, and the call below returns it even though it
            // does not match the *.gif preset.
            typeName(w, "c.txt");
        });
        const std::string chosen = save ? prompter.saveFile("Save", folder.path() + "*.gif", "All Files (*.*)|*.*", 0)
                                        : prompter.openFile("Open", folder.path() + "*.gif", "All Files (*.*)|*.*", 0);
        EXPECT_EQ(chosen, folder.path() + "c.txt");
        EXPECT_EQ(afterPreset, (QStringList{"a.gif", "b.gif"}));
        EXPECT_EQ(afterTyped, QStringList{"c.txt"});
    }
}

TEST_F(QtPrompterTest, ATypedNameIsTakenWholeAndAMissingFileOnlyAsTyped) {
    // The toolkit reads quotes as a list of names: 'q"uote.mid' would give the
    // existing "uote.mid", which Save would then replace.
    testsupport::writeBytes(folder.path() + "uote.mid", "keep");
    // An existing name with a blank and no quotes, which must not be split in two.
    testsupport::writeBytes(folder.path() + "one two.mid", "x");
    const std::string filters = "Midi music (*.mid)|*.mid|All Files (*.*)|*.*";
    // In each row taken is the folder followed by typed, character for character. The row
    // "uote.mid" keeps its quotes although a file of that name without them exists, and new.mid is
    // returned by Open too, though there is no such file.
    const struct {
        const char* typed;
        std::string taken;
    } rows[] = {
        {"q\"uote.mid", folder.path() + "q\"uote.mid"}, {"\"uote.mid\"", folder.path() + "\"uote.mid\""},
        {"\"a\" \"b\"", folder.path() + "\"a\" \"b\""}, {"new.mid", folder.path() + "new.mid"},
        {"one two.mid", folder.path() + "one two.mid"},
    };
    for (const auto& r : rows) {
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(r.typed) + (save ? " (save)" : " (open)"));
            testsupport::whenModalShown([&](QWidget* w) { typeName(w, r.typed); });
            const std::string taken = save ? prompter.saveFile("Save", folder.path() + "*.mid", filters, 0)
                                           : prompter.openFile("Open", folder.path() + "*.mid", filters, 0);
            EXPECT_EQ(taken, r.taken);
        }
    }
    // Saving only asks for a name, so after all the rounds the existing file still has its
    // content.
    EXPECT_EQ(testsupport::readBytes(folder.path() + "uote.mid"), "keep");
}

TEST_F(QtPrompterTest, FolderChooserTakesAFolder) {
    std::filesystem::create_directory(folder.path() + "site");
    testsupport::whenModalShown([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Download To");
        // The folder's name typed, then the chooser's accept button.
        auto* field = w->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        // The field gets an absolute path, so the result does not depend on which folder the
        // chooser is showing.
        field->setText(QString::fromStdString(folder.path() + "site"));
        auto* box = w->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(box, nullptr);
        QPushButton* accept = box->button(QDialogButtonBox::Open);
        ASSERT_NE(accept, nullptr);
        QTest::mouseClick(accept, Qt::LeftButton);
    });
    // The chosen folder comes back without a slash at the end, unlike folder.path().
    EXPECT_EQ(prompter.folder("Download To", folder.path()), folder.path() + "site");
}

TEST_F(QtPrompterTest, TextInputShowsItsPresetAndMasksWhenAsked) {
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "plain");
        QLineEdit::EchoMode mode = QLineEdit::Normal;
        QString preset;
        testsupport::whenModalShown([&](QWidget* w) {
            auto* field = w->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            mode = field->echoMode();
            preset = field->text();
            // With the preset selected, the insert that follows replaces it instead of adding to
            // it.
            field->selectAll();
            // Typed keys are ASCII in the test tool; the accented letter comes as an input method would.
            field->insert(QString::fromUtf8("caf\xC3\xA9"));
            QTest::keyClicks(field, " page");
            QTest::keyClick(field, Qt::Key_Return);
        });
        const auto answer = prompter.textInput("Drumlo Orvel 3", "I need a page title", "My Title Page", masked);
        ASSERT_TRUE(answer.has_value());
        // The answer is UTF-8, so the accented letter is two bytes. It is the same text in both
        // rounds, since masking changes only what the field displays.
        EXPECT_EQ(*answer, "caf\xC3\xA9 page");
        EXPECT_EQ(preset, "My Title Page");
        EXPECT_EQ(mode, masked ? QLineEdit::Password : QLineEdit::Normal);
    }
    testsupport::whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Escape gives no value at all, which keeps it apart from an empty text that was confirmed.
    EXPECT_FALSE(prompter.textInput("t", "p", "", false).has_value());
}

TEST_F(QtPrompterTest, ColourChooserStartsAtTheColourAndReturnsTheChoice) {
    QColor startedAt;
    testsupport::whenModalShown([&](QWidget* w) {
        auto* d = qobject_cast<QColorDialog*>(w);
        ASSERT_NE(d, nullptr);
        // Read before the next line changes it, so it shows the colour the chooser opened with.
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
    // Three different components reveal a swapped order: 0x12 + 0x34 * 256 + 0x56 * 65536 is
    // 0x563412, whereas red and blue exchanged would give 0x123456.
    EXPECT_EQ(*chosen, colour::fromRgb(0x12, 0x34, 0x56));
    testsupport::whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // Cancel must give no value and not 0, because 0 is itself a colour, black.
    EXPECT_FALSE(prompter.colour(0).has_value());
}

}  // namespace framework
