// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the word list in a running editor: in the background on idle, and in the foreground on first use.
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/MainWindow.h"
#include "common/IniFile.h"
#include "framework/IdleStep.h"
#include "framework/QtPrompter.h"
#include "spell/HostileDictionaries.h"
#include "spell/LoadingWindow.h"
#include "spell/SpellFixture.h"
#include "support/ChildProcesses.h"

namespace spell {

namespace {

// Compared character for character with the text the prompter recorded, so any change to the
// message must be made in both places.
const char* const configureText =
    "You should be familiar with the help file before proceding.\nDo you wish to configure a new dictionary now?";
const char* const dictionaryFilters = "Dictionary (*.dic)|*.dic|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
// Belongs to an optional system package. One test skips when the file is absent, and the table of
// chosen lists passes over its row.
const char* const hunspellList = "/usr/share/hunspell/en_US.dic";

// Builds n distinct lines by writing i in base 26 after the stem, lowest digit first. With the
// stem "w", 0 gives "w", 1 gives "wb", 25 gives "wz" and 26 gives "wab". The highest digit is
// never zero, so no number's word ends in an added 'a' and no two collide. The tests rely on that
// when they compare the store's size with the number of lines.
std::string numberedWords(int n, const std::string& stem) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        std::string w = stem;
        for (int k = i; k > 0; k /= 26) w += static_cast<char>('a' + k % 26);
        out += w + "\n";
    }
    return out;
}

}  // namespace

// The tests script the user in advance. Answers and file choices are queued on the prompter before
// a command is dispatched, and are used up in the order in which the boxes appear. Afterwards the
// recorded calls show which boxes came up. A command that reaches the spell dialog also needs a
// DialogDriver, created before the dispatch, to close it.
class SpellLoadTest : public SpellFixture {};

TEST_F(SpellLoadTest, BackgroundLoadRunsOnIdleOneLineAStepThenStops) {
    // The leading "3" is a count line, not a word, and the flags after the slash are not part of
    // "Walk".
    testsupport::writeBytes(programFile("words.dic"), "3\nWalk/DGS\nzebra\n");
    testsupport::writeBytes(programFile("user.dic"), "Mine\r\nwalk\r\n");
    setDict("words.dic");
    ASSERT_TRUE(startOrvel());
    // settle() ran a few idle passes already; count the rest of them one by one.
    spell::SpellChecker* c = &checker();
    // Five lines can already be finished by the time the start returns, in which case there is
    // nothing left to count.
    if (orvel->spell()->dictionaryLoading()) {
        int steps = 0;
        // Swaps the running idle step for one that counts and then does the same work. The counter
        // is a local captured by reference, so the load has to end inside this block.
        orvel->idle()->stop();
        orvel->idle()->start([c, &steps] {
            ++steps;
            c->dictionaryIdleStep();
        });
        ASSERT_TRUE(waitLoaded());
        // Three lines in the dictionary and two in the user list make five steps at most. Those
        // already taken during the start are not counted, hence the upper bound instead of an
        // exact number.
        EXPECT_LE(steps, 5);
    }
    EXPECT_FALSE(orvel->idle()->running());  // the loop waits again
    EXPECT_TRUE(c->dictionaryLoaded());
    EXPECT_TRUE(c->userListOpened());
    for (const char* w : {"walk", "zebra", "mine"}) EXPECT_TRUE(c->store().containsWord(w)) << w;
    // "walk" stands in both lists with different case and is kept once, which leaves walk, zebra
    // and mine.
    EXPECT_EQ(c->store().size(), 3u);
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(SpellLoadTest, EachIdleStepLoadsOneLine) {
    // The different stems keep the two lists apart, so the final size is the plain sum of their
    // lines.
    testsupport::writeBytes(programFile("words.dic"), numberedWords(40, "w"));
    testsupport::writeBytes(programFile("user.dic"), numberedWords(7, "u"));
    setDict("words.dic");
    // Start by hand so that no pass runs before counting begins.
    settings.setProgramFolder(folder.path());
    orvel = std::make_unique<app::Orvel>(settings, loops, app::Platform{prompter, opener, &help});
    // startOrvel() is bypassed, so the program folder, the editor object and the start are set up
    // here. The load is under way but has not yet had an idle pass.
    ASSERT_TRUE(orvel->start({}));
    ASSERT_TRUE(orvel->spell()->dictionaryLoading());
    spell::SpellChecker* c = &checker();
    int steps = 0;
    orvel->idle()->stop();
    orvel->idle()->start([c, &steps] {
        ++steps;
        c->dictionaryIdleStep();
    });
    ASSERT_TRUE(waitLoaded());
    // 40 dictionary lines and 7 user lines. The exact count also shows that moving from one file
    // to the next, and noticing the end, cost no step of their own.
    EXPECT_EQ(steps, 47);
    EXPECT_EQ(c->store().size(), 47u);
}

TEST_F(SpellLoadTest, InputIsServedWhileTheHunspellListLoads) {
    if (!testsupport::fileExists(hunspellList)) GTEST_SKIP() << "hunspell-en-us is not installed";
    // The setting holds a name relative to the program folder, so the absolute system path is
    // converted first.
    setDict(spell::dictionaryNameFor(folder.path(), hunspellList));
    ASSERT_TRUE(startOrvel());
    ASSERT_TRUE(orvel->spell()->dictionaryLoading());
    dispatch(framework::cmd::New);
    editor::EditorControl* ed = activeEditor();
    ASSERT_NE(ed, nullptr);
    for (const char ch : std::string("abc")) {
        // The events are queued, not sent, so they compete with the idle load for the loop as real
        // typing would. The queue takes ownership of them, so they must be heap objects.
        QCoreApplication::postEvent(ed, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch)));
        QCoreApplication::postEvent(ed, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch)));
    }
    // One call has to be enough to deliver all the keys. The check below that the list is still
    // loading proves they did not wait for the end of the load.
    QCoreApplication::processEvents();
    EXPECT_EQ(textOf(*ed), "abc");
    EXPECT_TRUE(orvel->spell()->dictionaryLoading());
    EXPECT_TRUE(modified(documents().at(0)));

    // A spell command meanwhile: the message only, nothing else happens.
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::SpellCheck);
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().title, "Drumlo Orvel v3");
    EXPECT_EQ(prompter.last().text, "Dictionary still loading");
    EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Information);
    EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
    EXPECT_EQ(checker().dialog(), nullptr);
    EXPECT_EQ(checker().checkedDocument(), nullptr);
    EXPECT_FALSE(checker().dictionaryLoaded());

    // The system list goes in one line per idle step like any other, so it gets a longer limit
    // than the default 20 seconds.
    ASSERT_TRUE(waitLoaded(60000));
    EXPECT_TRUE(checker().store().containsWord("receive"));
    EXPECT_FALSE(orvel->idle()->running());
}

TEST_F(SpellLoadTest, WithNoneNothingLoadsAndTheFirstCommandAsks) {
    ASSERT_TRUE(startOrvel());
    EXPECT_EQ(settings.dictionary, "None");
    EXPECT_FALSE(orvel->spell()->dictionaryLoading());
    EXPECT_FALSE(orvel->idle()->running());
    openText("a.txt", "wrod\n");

    // No: nothing more. Help first shows the topic and leaves the box up.
    prompter.answers.push_back({framework::Answer::No, 2});
    dispatch(framework::cmd::SpellCheck);
    ASSERT_EQ(prompter.calls.size(), 1u);
    const testsupport::PromptCall& q = prompter.calls[0];
    EXPECT_EQ(q.title, "Dictionary");
    EXPECT_EQ(q.text, configureText);
    EXPECT_EQ(q.icon, framework::MessageIcon::Question);
    EXPECT_EQ(q.buttons, framework::MessageButtons::YesNo);
    EXPECT_TRUE(q.hasHelp);
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#dictionary", "#dictionary"}));

    // Yes, then the chooser cancelled.
    prompter.answers.push_back({framework::Answer::Yes, 0});
    // An empty path stands for a cancelled chooser.
    prompter.files.push_back("");
    dispatch(framework::cmd::SpellContinue);
    // The calls add up over both commands: the first question, the second question, then the
    // chooser at index 2.
    ASSERT_EQ(prompter.calls.size(), 3u);
    const testsupport::PromptCall& chooser = prompter.calls[2];
    EXPECT_EQ(chooser.kind, "open");
    EXPECT_EQ(chooser.title, "Open Dictionary");
    EXPECT_EQ(chooser.text, folder.path() + "*.dic");
    EXPECT_EQ(chooser.filters, dictionaryFilters);
    EXPECT_EQ(chooser.filterIndex, 0);

    EXPECT_FALSE(checker().dictionaryLoaded());
    EXPECT_EQ(checker().dialog(), nullptr);
    EXPECT_EQ(settings.dictionary, "None");
    // Cancelling must leave the key absent from the file, not written out as "None".
    EXPECT_FALSE(common::ini::readIniFile(settings.settingsFile).value("Spelling", "Dict"));
}

TEST_F(SpellLoadTest, ChosenListIsStoredRelativeAndLoadedInTheForeground) {
    mkdir(programFile("dicts").c_str(), 0700);
    testsupport::writeBytes(programFile("english.dic"), "one\n");
    testsupport::writeBytes(programFile("dicts/english.dic"), "two\n");
    // Builds the way from the program folder up to the root, one "../" for each slash after the
    // first. The path ends in a slash, so "/tmp/x/" has two of them and gives "../../".
    std::string climb;
    for (std::size_t i = 1; i < folder.path().size(); ++i)
        if (folder.path()[i] == '/') climb += "../";
    // The two lists named english.dic hold different words, so the word found tells which file was
    // really loaded and not just which name was stored.
    const struct {
        const char* name;
        std::string chosen;
        std::string stored;
        const char* word;
    } rows[] = {
        {"in_program_folder", programFile("english.dic"), "english.dic", "one"},
        {"in_a_subfolder", programFile("dicts/english.dic"), "dicts/english.dic", "two"},
        {"system_list", hunspellList, climb + "usr/share/hunspell/en_US.dic", "receive"},
    };
    for (const auto& r : rows) {
        if (!testsupport::fileExists(r.chosen)) continue;
        // Without this the name stored by the previous row would be loaded at the start and the
        // question would never come.
        std::filesystem::remove(settings.settingsFile);
        testsupport::writeBytes(programFile("user.dic"), "userword\r\n");
        prompter.calls.clear();
        // Queue order matters: Yes answers the configuration question, and the No added further
        // down is left for the spell pass.
        prompter.answers.push_back({framework::Answer::Yes, 0});
        prompter.files.push_back(r.chosen);
        ASSERT_TRUE(startOrvel()) << r.name;
        openText("a.txt", "");
        prompter.answers.push_back({framework::Answer::No, 0});  // "Continue from top?"
        DialogDriver driver(orvel, {[](spell::SpellDialog& d) { d.close(); }});
        dispatch(framework::cmd::SpellCheck);
        EXPECT_EQ(common::ini::readIniFile(settings.settingsFile).text("Spelling", "Dict", ""), r.stored) << r.name;
        EXPECT_EQ(settings.dictionary, r.stored) << r.name;
        EXPECT_TRUE(checker().dictionaryLoaded()) << r.name;
        EXPECT_TRUE(checker().store().containsWord(r.word)) << r.name;
        // The foreground load reads the dictionary only.
        EXPECT_FALSE(checker().store().containsWord("userword")) << r.name;
        EXPECT_FALSE(checker().userListOpened()) << r.name;
        // The closing step ran, so the command went on from the load to the dialog even with an
        // empty document.
        EXPECT_EQ(driver.stepsLeft(), 0u) << r.name;
        // The driver is still ticking. It holds a reference to this pointer and reads it again at
        // each tick, so it sits idle while the pointer is null and follows the restarted editor
        // afterwards.
        orvel.reset();
        testsupport::settle();
        // Started again, the stored name loads in the background.
        ASSERT_TRUE(startOrvel()) << r.name;
        // A list of one line may be finished during the start, while the system list is still
        // loading, so either state is right.
        EXPECT_TRUE(orvel->spell()->dictionaryLoading() || checker().dictionaryLoaded()) << r.name;
        ASSERT_TRUE(waitLoaded(60000));
        EXPECT_TRUE(checker().store().containsWord(r.word)) << r.name;
        EXPECT_TRUE(checker().store().containsWord("userword")) << r.name;
        orvel.reset();
        testsupport::settle();
    }
}

TEST_F(SpellLoadTest, ConfiguredNameIsNotWrittenAgain) {
    // The background open fails at start (a folder stands there); the first
    // command loads the same name in the foreground without asking or writing.
    mkdir(programFile("english.dic").c_str(), 0700);
    // The folder has to be in place before the start, since an absent list would be created empty
    // and the open would succeed.
    setDict("english.dic");
    ASSERT_TRUE(startOrvel());
    EXPECT_FALSE(orvel->spell()->dictionaryLoading());
    rmdir(programFile("english.dic").c_str());
    testsupport::writeBytes(programFile("english.dic"), "known\n");
    openText("a.txt", "known\n");
    // Taken after the start and the opening of the document, so that a difference can only come
    // from the command.
    const std::string before = ini();
    prompter.answers.push_back({framework::Answer::No, 0});
    DialogDriver driver(orvel, {[](spell::SpellDialog& d) { d.close(); }});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_TRUE(checker().dictionaryLoaded());
    EXPECT_TRUE(checker().store().containsWord("known"));
    EXPECT_EQ(ini(), before);
    ASSERT_EQ(prompter.calls.size(), 1u);  // only "Continue from top?"
    EXPECT_EQ(prompter.calls[0].title, "Drumlo Spell Check");
}

TEST_F(SpellLoadTest, AffixRulesBesideTheListDeriveWordsInBothLoads) {
    // The background open fails at start, so the first command loads in the foreground.
    mkdir(programFile("english.dic").c_str(), 0700);
    setDict("english.dic");
    ASSERT_TRUE(startOrvel());
    EXPECT_FALSE(orvel->spell()->dictionaryLoading());
    rmdir(programFile("english.dic").c_str());
    // With the rules below, walk/DS gives walk, walked (D adds "ed" when the stem does not end in
    // e) and walks. bake/zDS gives baked (D adds "d" after an e) and bakes, but not bake, because
    // z marks a stem that needs an affix. With "and" that makes six words.
    testsupport::writeBytes(programFile("english.dic"), "3\nwalk/DS\nbake/zDS\nand\n");
    testsupport::writeBytes(programFile("english.aff"),
                            "NEEDAFFIX z\nSFX D Y 2\nSFX D 0 d e\nSFX D 0 ed [^e]\nSFX S Y 1\nSFX S 0 s .\n");
    openText("a.txt", "Walked and baked bakes bake\n");
    DialogDriver driver(orvel, {[](spell::SpellDialog& d) { d.close(); }});
    dispatch(framework::cmd::SpellCheck);
    ASSERT_TRUE(checker().dictionaryLoaded());
    // Derived words are known; a stem that needs an affix is not a word.
    EXPECT_EQ(driver.suspects, std::vector<std::string>{"bake"});
    const std::vector<std::string> words = {"walk", "walked", "walks", "baked", "bakes", "and"};
    for (const std::string& w : words) EXPECT_TRUE(checker().store().containsWord(w)) << w;
    EXPECT_EQ(checker().store().size(), words.size());
    orvel.reset();
    testsupport::settle();

    // The background load reads the user list as well. An empty one keeps the total at the same
    // six words.
    testsupport::writeBytes(programFile("user.dic"), "");
    ASSERT_TRUE(startOrvel());
    ASSERT_TRUE(waitLoaded());
    for (const std::string& w : words) EXPECT_TRUE(checker().store().containsWord(w)) << w << " (background)";
    EXPECT_EQ(checker().store().size(), words.size());
}

TEST_F(SpellLoadTest, WhatTheLimitsLeftOutIsToldOnceWhenTheLoadEnds) {
    // The limit is spelled out in this text but taken from AffixRules::maxWordsPerEntry in the
    // size checks, so a new limit means changing the text too.
    const char* const told =
        "Some words of the dictionary\ncross.dic\nwere left out: its affix rules make too many words from one entry "
        "(at most 10,000 are kept).";
    // Nine million words from one line.
    spelltest::crossingDictionary(programFile("cross"), 1);
    setDict("cross.dic");
    // Queued before the start because the message comes up by itself when the background load
    // ends, with no command to prompt it.
    prompter.answer(framework::Answer::Ok);
    ASSERT_TRUE(startOrvel());
    EXPECT_TRUE(prompter.calls.empty());  // nothing is read at the start
    ASSERT_TRUE(waitLoaded());
    testsupport::settle();
    EXPECT_EQ(messagesTitled("Dictionary"), std::vector<std::string>{told});
    ASSERT_EQ(prompter.calls.size(), 1u);
    EXPECT_EQ(prompter.last().icon, framework::MessageIcon::Information);
    EXPECT_EQ(prompter.last().buttons, framework::MessageButtons::Ok);
    EXPECT_EQ(checker().store().size(), spell::AffixRules::maxWordsPerEntry);
    EXPECT_TRUE(checker().store().containsWord("p2999stemaa"));
    orvel.reset();
    testsupport::settle();

    // The same in the foreground load, after the chooser.
    prompter.calls.clear();
    // Sets the configuration back so that the next start loads nothing and the chooser is needed.
    setDict("None");
    ASSERT_TRUE(startOrvel());
    prompter.answer(framework::Answer::Yes);
    prompter.files.push_back(programFile("cross.dic"));
    prompter.answer(framework::Answer::Ok);
    // Called directly instead of through a spell command, so no pass starts and no dialog has to
    // be driven.
    EXPECT_TRUE(checker().ensureDictionary());
    testsupport::settle();
    // Only calls of kind "message" are listed, so the chooser between these two does not show up
    // here.
    EXPECT_EQ(messagesTitled("Dictionary"), (std::vector<std::string>{configureText, told}));
    EXPECT_EQ(checker().store().size(), spell::AffixRules::maxWordsPerEntry);
}

TEST_F(SpellLoadTest, UnopenableListReportsItsNameAndLeavesTheSettingAlone) {
    ASSERT_TRUE(startOrvel());
    openText("a.txt", "wrod\n");
    prompter.answers.push_back({framework::Answer::Yes, 0});
    // The folder is missing as well as the file. An absent list in an existing folder would be
    // created instead of reported.
    prompter.files.push_back(programFile("missing/x.dic"));
    prompter.answers.push_back({framework::Answer::Ok, 1});
    dispatch(framework::cmd::SpellCheck);
    ASSERT_EQ(prompter.calls.size(), 3u);
    const testsupport::PromptCall& error = prompter.calls[2];
    EXPECT_EQ(error.title, "Dictionary");
    EXPECT_EQ(error.text, "Unable to open file\nmissing/x.dic");
    EXPECT_EQ(error.icon, framework::MessageIcon::Error);
    EXPECT_EQ(error.buttons, framework::MessageButtons::Ok);
    EXPECT_TRUE(error.hasHelp);
    EXPECT_EQ(help.topics, (std::vector<std::string>{"#dictionary"}));
    EXPECT_FALSE(checker().dictionaryLoaded());
    // The choice is taken over only once the file has opened, so a failure changes neither the
    // setting in memory nor the file.
    EXPECT_EQ(settings.dictionary, "None");
    EXPECT_FALSE(common::ini::readIniFile(settings.settingsFile).value("Spelling", "Dict"));
    EXPECT_FALSE(testsupport::fileExists(programFile("missing")));
}

TEST_F(SpellLoadTest, UnwritableProgramFolderCannotCreateTheList) {
    // Permission bits do not stop root, so as root the list would be created and the error would
    // never appear.
    RUN_AS_UNPRIVILEGED_USER();
    ASSERT_TRUE(startOrvel());
    openText("a.txt", "wrod\n");
    // Done only now because starting the editor and writing a.txt need a writable folder.
    chmod(folder.path().c_str(), 0500);
    prompter.answers.push_back({framework::Answer::Yes, 0});
    prompter.files.push_back(programFile("new.dic"));
    prompter.answer(framework::Answer::Ok);
    dispatch(framework::cmd::SpellCheck);
    // Restored before the checks, because a failing ASSERT leaves the test at once and would leave
    // a folder that cannot be cleaned up.
    chmod(folder.path().c_str(), 0700);
    ASSERT_EQ(prompter.calls.size(), 3u);
    EXPECT_EQ(prompter.calls[2].text, "Unable to open file\nnew.dic");
    EXPECT_FALSE(checker().dictionaryLoaded());
}

TEST_F(SpellLoadTest, DeletedConfiguredListIsRecreatedEmpty) {
    setDict("gone.dic");
    testsupport::writeBytes(programFile("user.dic"), "mine\r\n");
    ASSERT_TRUE(startOrvel());
    ASSERT_TRUE(waitLoaded());
    EXPECT_TRUE(checker().dictionaryLoaded());
    EXPECT_TRUE(testsupport::fileExists(programFile("gone.dic")));
    EXPECT_EQ(testsupport::readBytes(programFile("gone.dic")), "");
    // The recreated list is empty, so the one word comes from user.dic, which is still read after
    // it.
    EXPECT_EQ(checker().store().size(), 1u);
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(SpellLoadTest, ProgressWindowAndClosingItKeepsTheWordsReadSoFar) {
    testsupport::writeBytes(programFile("big.dic"), "first\n" + numberedWords(5000, "w") + "last\n");
    const auto size = static_cast<int>(testsupport::readBytes(programFile("big.dic")).size());
    ASSERT_TRUE(startOrvel());
    openText("a.txt", "first last\n");
    prompter.answers.push_back({framework::Answer::Yes, 0});
    prompter.files.push_back(programFile("big.dic"));

    // Seen at the first pause of the load, after its first line.
    QString title;
    QSize clientSize;
    QRect barGeometry;
    int barMax = -1, barValue = -1;
    bool shown = false;
    // Armed after openText(), whose settling would otherwise fire it before any load had begun. It
    // then waits for the first time the load lets events through, inside the dispatch below.
    QTimer::singleShot(0, [&] {
        auto* w = loops.mainWindow()->findChild<spell::LoadingWindow*>("loadingDictionary");
        ASSERT_NE(w, nullptr);
        shown = w->isVisible();
        title = w->windowTitle();
        clientSize = w->size();
        barGeometry = w->bar()->geometry();
        barMax = w->bar()->maximum();
        barValue = w->bar()->value();
        // Closing only asks the load to stop. The window must outlive this call because the load
        // is still using it further up the stack.
        w->close();
        EXPECT_TRUE(w->isVisible());  // the load closes it itself
    });
    DialogDriver driver(orvel, {[](spell::SpellDialog& d) { d.close(); }});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Loading Dictionary");
    EXPECT_EQ(clientSize, QSize(356, 40));
    EXPECT_EQ(barGeometry, QRect(10, 10, 340, 20));
    // The bar counts bytes of the file, not lines, so its maximum is the file's size.
    EXPECT_EQ(barMax, size);
    EXPECT_EQ(barValue, 5);  // the length of "first"
    EXPECT_EQ(loops.mainWindow()->findChild<spell::LoadingWindow*>("loadingDictionary"), nullptr);

    EXPECT_TRUE(checker().dictionaryLoaded());
    EXPECT_TRUE(checker().store().containsWord("first"));
    EXPECT_FALSE(checker().store().containsWord("last"));
    // The stop takes effect before a second line is read, so none of the 5,000 numbered words is
    // in the store.
    EXPECT_EQ(checker().store().size(), 1u);

    // The partial list serves from now on: no question, "last" is unknown.
    prompter.calls.clear();
    // The first driver is still ticking but has no steps left. It would close the dialog by force
    // after more than 40 idle ticks of 5 ms, long after this driver's step has run.
    DialogDriver again(orvel, {[](spell::SpellDialog& d) { d.close(); }});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_EQ(again.suspects, (std::vector<std::string>{"last"}));
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(SpellLoadTest, ForegroundLoadDropsInputAndCommandsButChangesStillCount) {
    testsupport::writeBytes(programFile("big.dic"), "first\n" + numberedWords(3000, "w"));
    ASSERT_TRUE(startOrvel());
    editor::EditorControl& ed = openText("a.txt", "abc\n");
    prompter.answers.push_back({framework::Answer::Yes, 0});
    prompter.files.push_back(programFile("big.dic"));
    bool mainStillShown = false;
    // Runs inside the load's own event handling, between two lines of the list, which is where
    // input from a user would arrive.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(&ed, Qt::Key_X);                                      // dropped
        QTest::keyClick(loops.mainWindow(), Qt::Key_N, Qt::ControlModifier);  // New: dropped
        commands().dispatch(framework::cmd::New);                             // dropped
        // A change made to the text still marks the document.
        ed.sendPointer(QsciScintillaBase::SCI_ADDTEXT, 1, "!");
        // Closing the main window ends the load, not the program.
        loops.mainWindow()->close();
        mainStillShown = loops.mainWindow()->isVisible();
    });
    DialogDriver driver(orvel, {[](spell::SpellDialog& d) { d.close(); }});
    dispatch(framework::cmd::SpellCheck);
    EXPECT_TRUE(mainStillShown);
    EXPECT_TRUE(loops.mainWindow()->isVisible());
    // The caret was at the start, so the "!" stands first. An "x" here would mean that the key
    // press got through.
    EXPECT_EQ(textOf(ed), "!abc\n");
    EXPECT_EQ(documents().size(), 1u);
    EXPECT_TRUE(modified(documents().at(0)));
    // Closing the main window stopped the load after "first", just as closing the progress window
    // does.
    EXPECT_EQ(checker().store().size(), 1u);
    // The load's nested loop has been left, which is what lets the commands below run again.
    EXPECT_EQ(loops.depth(), 0);
    // Afterwards commands work again.
    dispatch(framework::cmd::New);
    EXPECT_EQ(documents().size(), 2u);
}

// A message box or chooser runs a loop of its own: the background load waits
// meanwhile, so a long list neither keeps the processor busy nor grows while a
// question is open, and goes on when the box closes.
TEST_F(SpellLoadTest, TheBackgroundLoadWaitsWhileABoxIsOpen) {
    // Long enough that the load is still running when the box opens and when it closes. The
    // numbers make each word new, so the store grows with every word line read.
    std::string words;
    for (int i = 0; i < 200000; ++i) words += "word" + std::to_string(i) + "\n";
    testsupport::writeBytes(programFile("words.dic"), words);
    setDict("words.dic");
    ASSERT_TRUE(startOrvel());
    ASSERT_TRUE(orvel->spell()->dictionaryLoading());
    // A real box with its own event loop is needed here, so the fixture's scripted prompter is
    // left aside.
    framework::QtPrompter real(loops);
    std::size_t atOpen = 0, beforeClose = 0;
    bool seen = false;
    // Registered before message() is called, because that call does not return until this callback
    // has clicked the box away.
    testsupport::whenModalShown([&](QWidget* box) {
        seen = true;
        atOpen = checker().store().size();
        // Fifty turns of the box's loop, in which a load that went on would have stepped.
        int turns = 0;
        QTimer turn;
        // A zero interval fires about once per turn of the loop, so the count shows that the loop
        // really turned and the load had its chances to step.
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
        turn.start();
        // The cap of 1,000 passes makes a loop that does not turn fail the check below instead of
        // hanging the test.
        for (int i = 0; i < 1000 && turns < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        turn.stop();
        EXPECT_GE(turns, 50) << "the box's loop did not turn";
        beforeClose = checker().store().size();
        QTest::mouseClick(box->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
    real.message("Orvel v3", "A question while the list loads", framework::MessageIcon::Information,
                 framework::MessageButtons::Ok, {});
    ASSERT_TRUE(seen) << "the box never showed";
    EXPECT_EQ(beforeClose, atOpen) << "the load went on inside the box's loop";
    EXPECT_TRUE(orvel->spell()->dictionaryLoading());
    const std::size_t after = checker().store().size();
    QElapsedTimer waited;
    waited.start();
    // One more word is enough to prove that the load resumed. The other two conditions end the
    // wait if the load finishes or stays stuck for ten seconds.
    while (checker().store().size() == after && orvel->spell()->dictionaryLoading() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GT(checker().store().size(), after) << "the load goes on once the box has closed";
}

}  // namespace spell
