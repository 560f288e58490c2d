// SPDX-License-Identifier: GPL-3.0-or-later
// Times, in the running editor (offscreen), what a user meets on pages with many names:
// opening the "Links and Targets" dialog on 100,000 targets and 100,000 links, Jump to
// Target from the last line of the 50 MiB page, and closing such windows.
//
//   QT_QPA_PLATFORM=offscreen orvel_links_gui_bench --names NAMES_10M --page50 PAGE_50M [--runs N]
//
// NAMES_10M comes from orvel_links_bench --save, PAGE_50M from orvel_generate_page
// (run_links_bench.sh makes both).
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "authoring/LinksDialog.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "windows/ChildWindows.h"

namespace {

using Sci = QsciScintillaBase;

// Nothing here should ask anything; a question would make the figures meaningless.
class NoQuestions : public framework::Prompter {
public:
    // Does not return, which is why the overrides below need no return value. std::exit skips the
    // destructors of main's objects, so the scratch folder stays behind until the next run clears
    // it.
    [[noreturn]] static void asked(const std::string& what) {
        std::fprintf(stderr, "links_gui_bench: unexpected prompt: %s\n", what.c_str());
        std::exit(1);
    }
    framework::Answer message(const std::string& title, const std::string& text, framework::MessageIcon,
                              framework::MessageButtons, const std::function<void()>&) override {
        asked(title + ": " + text);
    }
    std::optional<std::string> textInput(const std::string& title, const std::string&, const std::string&,
                                         bool) override {
        asked(title);
    }
    std::string openFile(const std::string& title, const std::string&, const std::string&, int) override {
        asked(title);
    }
    std::vector<std::string> openFiles(const std::string& title, const std::string&, const std::string&, int) override {
        asked(title);
    }
    std::string saveFile(const std::string& title, const std::string&, const std::string&, int) override {
        asked(title);
    }
    std::string folder(const std::string& title, const std::string&) override { asked(title); }
    std::optional<framework::Colour> colour(framework::Colour) override { asked("colour"); }
    std::optional<framework::FontChoice> font(const framework::FontChoice&) override { asked("font"); }
};

class NoOpener : public framework::DesktopOpener {
public:
    // Reports success without starting any program on the desktop.
    bool open(const std::string&) override { return true; }
};

class NoHelp : public framework::HelpService {
public:
    void showTopic(const std::string&) override {}
};

// A file that cannot be read gives an empty string. For the 50 MiB page main notices this when it
// finds no target in it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sorts its own copy. `v` must not be empty; for an even count it takes the upper of the two
// middle values, the third of four.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Handling one event may post others, hence several rounds. processEvents leaves deferred
// deletions waiting when no event loop is running, so they are sent by hand; otherwise the cost of
// deleting a closed window would fall into a later figure.
void settle() {
    for (int k = 0; k < 3; ++k) QApplication::processEvents(QEventLoop::AllEvents);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Milliseconds from the command to the shown, painted dialog, which is then closed.
double openLinksDialog(app::Orvel& orvel) {
    QElapsedTimer clock;
    // Stays -1 if dispatch returns without a visible dialog having been seen.
    double shownAfter = -1;
    QTimer poll;
    poll.setInterval(1);
    // Runs from the event loop that turns while the dialog is open, before dispatch has returned,
    // so the timer must be started ahead of the command. The captured locals are still alive then,
    // and the timer ends with this function.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<authoring::LinksDialog*>(w); d && d->isVisible()) {
                // Paints at once instead of leaving a paint event in the queue, so that the figure
                // includes the painting.
                d->repaint();
                shownAfter = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                // Stopped before the dialog closes, so no later tick can overwrite the time.
                // reject() then ends the dialog and lets dispatch return.
                poll.stop();
                d->reject();
            }
    });
    poll.start();
    clock.start();
    orvel.commands().dispatch(framework::cmd::PageLink);
    return shownAfter;
}

}  // namespace

int main(int argc, char** argv) {
    std::string names;
    std::string page50;
    int runs = 5;
    // Options come in pairs. One without a value at the end is ignored, and so is an unknown one
    // with its value. The number of runs is kept at 1 or more because median() needs a figure.
    for (int k = 1; k + 1 < argc; k += 2) {
        if (!std::strcmp(argv[k], "--names"))
            names = argv[k + 1];
        else if (!std::strcmp(argv[k], "--page50"))
            page50 = argv[k + 1];
        else if (!std::strcmp(argv[k], "--runs"))
            runs = std::max(1, std::atoi(argv[k + 1]));
    }
    if (names.empty() || page50.empty()) {
        std::fprintf(stderr, "usage: %s --names NAMES_10M --page50 PAGE_50M [--runs N]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvel-links-gui-bench";
    // The folder has a fixed name, so whatever an interrupted run left there is removed first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    // The 50 MiB page with one more line at its end: a link to the page's last target.
    const std::string page = readFile(page50);
    const std::size_t last = page.rfind("<A NAME=\"");
    if (last == std::string::npos) return 1;
    // The 9 is the length of the text searched for above. With the tag of a target t7 at position
    // 100, the name starts at 109, its closing quote is at 111, and 111 - 100 - 9 gives its 2
    // characters.
    const std::string lastTarget = page.substr(last + 9, page.find('"', last + 9) - last - 9);
    const std::string jumpPage = (folder / "jump50M.htm").string();
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the editor opens it.
    std::ofstream(jumpPage, std::ios::binary) << page << "<A HREF=\"#" << lastTarget << "\">last</A>";
    const std::string missingPage = (folder / "missing50M.htm").string();
    std::ofstream(missingPage, std::ios::binary) << page << "<A HREF=\"#nowhere\">none</A>";

    // These objects are declared before the editor that is given them, and so outlive it.
    NoQuestions prompter;
    NoOpener opener;
    NoHelp help;
    framework::Settings settings;
    // Set before the editor is made from these settings. The path has no slash at its end, so one
    // is added.
    settings.setProgramFolder(folder.string() + "/");
    framework::ModalLoops loops;
    app::Orvel orvel(settings, loops, app::Platform{prompter, opener, &help});
    if (!orvel.start({})) return 1;
    settle();

    std::printf("Median of %d runs, offscreen\n\n", runs);
    {
        std::vector<double> first, again, close, gone;
        for (int r = 0; r < runs; ++r) {
            // The page is opened anew in each run, so that the first dialog is a first one every
            // time; the second is timed on the same window.
            orvel.documents()->openDocument(names);
            settle();
            first.push_back(openLinksDialog(orvel));
            // Clears away what the closed dialog left behind, which would otherwise count towards
            // the next opening.
            settle();
            again.push_back(openLinksDialog(orvel));
            settle();
            QElapsedTimer clock;
            clock.start();
            orvel.documents()->closeDocument(*orvel.windows()->activeDocument());
            close.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            settle();
            // The clock was not restarted, so this figure includes the close: 20 ms to close and
            // 30 ms to clean up are recorded as 20 and 50.
            gone.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        std::printf("%-52s %8.1f ms  (target < 500 ms)\n", "Links and Targets, 100,000 + 100,000 names, first",
                    median(first));
        std::printf("%-52s %8.1f ms\n", "Links and Targets, the same again", median(again));
        std::printf("%-52s %8.1f ms  (target < 50 ms)\n", "Close of that window", median(close));
        std::printf("%-52s %8.1f ms\n", "  and its control deleted afterwards", median(gone));
    }
    for (const auto& [what, file] : {std::pair<const char*, std::string>{"the last target", jumpPage},
                                     std::pair<const char*, std::string>{"a missing target", missingPage}}) {
        orvel.documents()->openDocument(file);
        settle();
        // Valid until the document is closed below, and not used after that.
        editor::EditorControl* ed = &orvel.windows()->activeDocument()->control();
        std::vector<double> jump;
        for (int r = 0; r < runs; ++r) {
            const long end = ed->send(Sci::SCI_GETLENGTH);
            // Puts the caret back on the added link, with nothing selected. A jump that finds its
            // target moves the caret away, and the next run would start from there.
            ed->send(Sci::SCI_SETSEL, static_cast<unsigned long>(end), end);
            QElapsedTimer clock;
            clock.start();
            // The jump must not ask or report anything through the prompter, even for the missing
            // target, since NoQuestions would end the program.
            orvel.commands().dispatch(framework::cmd::JumpToTarget);
            jump.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        // Where the last run left the caret, counted from 0. It shows whether the jump went
        // anywhere.
        const long line =
            ed->send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(ed->send(Sci::SCI_GETCURRENTPOS)));
        std::printf("%-52s %8.1f ms  (target < 200 ms; caret now on line %ld)\n",
                    (std::string("Jump to Target, 50 MiB page, to ") + what).c_str(), median(jump), line);
        // Each page is closed once, so this is a single time and not a median.
        QElapsedTimer clock;
        clock.start();
        orvel.documents()->closeDocument(*orvel.windows()->activeDocument());
        std::printf("%-52s %8.1f ms  (target < 50 ms)\n", "Close of the 50 MiB window",
                    static_cast<double>(clock.nsecsElapsed()) / 1e6);
        settle();
    }
    // The editor is shut down before the folder goes, because that folder is its program folder.
    orvel.shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
