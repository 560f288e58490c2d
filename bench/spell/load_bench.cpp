// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the idle steps of the background load of a word list (count, total, longest), its memory and the
// foreground load's time. A Hunspell list loads with the affix file beside it; --hostile writes hostile ones.
#include <stdlib.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/Documents.h"
#include "framework/HelpService.h"
#include "framework/IdleStep.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "spell/HostileDictionaries.h"
#include "spell/SpellChecker.h"
#include "spell/WordListFile.h"

namespace {

// No box may open while the lists load: any that does is counted and answered No.
class SilentPrompter : public framework::Prompter {
public:
    // Raised by message and textInput. foregroundLoad treats a load that opened such a box as
    // failed even when the checker reports success.
    int boxes = 0;
    // Holds the latest message alone; an earlier text is overwritten, though its box stays
    // counted.
    std::string lastText;
    framework::Answer message(const std::string&, const std::string& text, framework::MessageIcon,
                              framework::MessageButtons, const std::function<void()>&) override {
        ++boxes;
        lastText = text;
        return framework::Answer::No;
    }
    std::optional<std::string> textInput(const std::string&, const std::string&, const std::string&, bool) override {
        ++boxes;
        return std::nullopt;
    }
    // This and the remaining choosers return an empty result at once and leave the count as it is.
    std::string openFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::vector<std::string> openFiles(const std::string&, const std::string&, const std::string&, int) override {
        return {};
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::string folder(const std::string&, const std::string&) override { return {}; }
    std::optional<framework::Colour> colour(framework::Colour) override { return std::nullopt; }
    std::optional<framework::FontChoice> font(const framework::FontChoice&) override { return std::nullopt; }
};

class NoHelp : public framework::HelpService {
public:
    void showTopic(const std::string&) override {}
};

// The surroundings a SpellChecker needs, without the program itself. The order of the members
// matters: documents is built from settings and prompter, so both have to be declared before it.
struct Context {
    std::string folder;
    framework::Settings settings;
    SilentPrompter prompter;
    framework::IdleStep idle;
    framework::ModalLoops loops;
    NoHelp help;
    documents::Documents documents{settings, prompter};

    explicit Context(const std::string& list) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-spell-bench-XXXXXX").string();
        // mkdtemp fills in the X characters inside the string's own buffer, so pattern afterwards
        // holds the real path.
        if (!mkdtemp(pattern.data())) std::exit(1);
        folder = pattern + "/";
        settings.setProgramFolder(folder);
        loops.setIdle(&idle);
        // The name is worked out against the program folder, so that folder has to be set first.
        settings.dictionary = spell::dictionaryNameFor(settings.programFolder, list);
    }
    // Hands out the members of this Context, including the address of idle, so a checker made from
    // it must be destroyed before the Context is. Both load functions declare the Context first
    // for that reason.
    spell::Services services() { return {documents, prompter, settings, loops, help, &idle}; }
    ~Context() {
        // The overload with an error code is used so that a folder that cannot be removed does not
        // throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Resident memory of this process in MB: now, and the peak since the last resetPeak.
double procStatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
    return 0;
}
// On Linux, writing 5 here resets the peak resident size to the current one. Without it the peak
// would still include earlier, larger loads in this process. If the file cannot be opened, the
// write does nothing.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Drives the load step by step from an event loop and prints the figures. The label replaces the
// path in the heading, which keeps temporary file names out of the hostile rows.
void backgroundLoad(const std::string& list, const std::string& label = {}) {
    Context c(list);
    // Taken before the checker exists, so that both growth figures below include everything the
    // checker allocates.
    const double rssBefore = procStatusMb("VmRSS:");
    resetPeak();
    auto checker = std::make_unique<spell::SpellChecker>(c.services());
    const auto wallStart = Clock::now();
    checker->startDictionaryLoad();
    const double opening = ms(Clock::now() - wallStart);
    // Returning here also guarantees that at least one step runs below. The mean and the
    // percentiles rely on that, as they divide by the number of steps and index the sorted list.
    if (!checker->dictionaryLoading()) {
        std::printf("%s: the background load did not start\n", list.c_str());
        return;
    }
    // The same zero-timeout timer the program's idle step is, with a clock around each step.
    c.idle.stop();
    std::vector<double> steps;
    // Room for 200,000 steps avoids repeated growth of the vector during the load. A longer load
    // still works, and storing the value happens after the step's clock has stopped.
    steps.reserve(200000);
    std::size_t longestAt = 0;
    // Takes over from the Context's own idle step, so that each step passes through the clock in
    // the handler. An interval of zero fires again whenever the event loop has dealt with its
    // pending events.
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto t0 = Clock::now();
        checker->dictionaryIdleStep();
        steps.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        // The strict comparison keeps the first of several equally long steps. On the very first
        // step the element is compared with itself and the index stays 0.
        if (steps.back() > steps[longestAt]) longestAt = steps.size() - 1;
        if (!checker->dictionaryLoading()) {
            timer.stop();
            QCoreApplication::quit();
        }
    });
    timer.start();
    // Blocks until the handler calls quit after the last step. The handler refers to locals of
    // this function, which stay alive because the function is waiting here.
    QCoreApplication::exec();
    // Covers opening the files, the steps and the event loop's work between them. It is therefore
    // larger than the time inside the steps, and the difference is the overhead.
    const double wall = ms(Clock::now() - wallStart);
    // Read before the copy and sort below, so that the bench's own later allocations do not raise
    // the peak.
    const double peak = procStatusMb("VmHWM:");
    const double storeMb = static_cast<double>(checker->store().memoryUsed()) / (1024.0 * 1024.0);
    const std::size_t words = checker->store().size();
    double total = 0;
    for (double s : steps) total += s;
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) {
        // Takes the value at position q times the count, rounded down: the median of 4 steps is
        // the third smallest, and 0.999 of 2,500 steps is index 2,497, with two longer ones above
        // it. The limit keeps the index within the list.
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
    };
    std::printf("Background load of %s\n", label.empty() ? list.c_str() : label.c_str());
    std::printf("  %-32s %12zu\n", "words stored", words);
    std::printf(
        "  %-32s %12s\n", "affix file beside it",
        spell::affixFileFor(list).empty() || !std::filesystem::exists(spell::affixFileFor(list)) ? "no" : "yes");
    std::printf("  %-32s %12.3f ms\n", "start (opening the files)", opening);
    std::printf("  %-32s %12zu\n", "idle steps", steps.size());
    std::printf("  %-32s %12.2f ms\n", "time inside the steps", total / 1000.0);
    std::printf("  %-32s %12.3f us\n", "mean step", total / static_cast<double>(steps.size()));
    std::printf("  %-32s %12.3f us\n", "median step", at(0.5));
    std::printf("  %-32s %12.3f us\n", "99.9th percentile step", at(0.999));
    std::printf("  %-32s %12.3f us (step %zu)\n", "longest step", sorted.back(), longestAt + 1);
    std::printf("  %-32s %12.2f ms\n", "start to loaded (event loop)", wall);
    std::printf("  %-32s %12.1f MB\n", "store memory (counted)", storeMb);
    std::printf("  %-32s %12.1f MB\n", "peak resident growth", peak - rssBefore);
    // Destroyed before the next reading, so that the figure shows what stays resident without the
    // checker. The step lists are still alive and count towards it.
    checker.reset();
    std::printf("  %-32s %12.1f MB\n", "resident growth after discarding", procStatusMb("VmRSS:") - rssBefore);
    std::printf("  %-32s %12d\n", "message boxes", c.prompter.boxes);
    if (!c.prompter.lastText.empty()) {
        std::string text = c.prompter.lastText;
        // Line breaks become bars so that a message of several lines stays in one row of the
        // table.
        for (char& ch : text)
            if (ch == '\n') ch = '|';
        std::printf("  %-32s %s\n", "message", text.c_str());
    }
}

// ---- hostile dictionaries, written on the spot ----

struct Hostile {
    const char* label;
    // Takes a path without extension, writes the files there and returns the path of the .dic
    // file. The lambdas below capture nothing, which is what lets them convert to this plain
    // pointer.
    std::string (*make)(const std::string& base);
};

std::string allFlags() {
    std::string flags;
    // Yields 64 consecutive ASCII characters from 0 to the small letter o, all printable. The
    // number has to agree with the 64 classes asked for in the last row below.
    for (int c = 0; c < 64; ++c) flags += static_cast<char>('0' + c);
    return flags;
}

const Hostile hostileRows[] = {
    {"3,000 x 3,000 crossing rules, one stem",
     [](const std::string& b) { return spell::spelltest::crossingDictionary(b, 1); }},
    {"3,000 x 3,000 crossing rules, 200 stems",
     [](const std::string& b) { return spell::spelltest::crossingDictionary(b, 200); }},
    {"a 10 MB added text over 20,000 stems",
     [](const std::string& b) { return spell::spelltest::longAdditionDictionary(b); }},
    {"a 62 MB affix file, 64 classes all used",
     [](const std::string& b) { return spell::spelltest::largeAffixDictionary(b, 62u << 20, 64, allFlags()); }},
};

// One row, in a process of its own so that its memory figures are its own.
void hostileLoad(std::size_t row) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-spell-hostile-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::exit(1);
    const std::string dic = hostileRows[row].make(pattern + "/hostile");
    // Swaps the last four characters, so it relies on the returned name ending in .dic:
    // hostile.dic gives hostile.aff.
    const std::string aff = dic.substr(0, dic.size() - 4) + ".aff";
    char label[256];
    std::snprintf(label, sizeof label, "%s (%.1f MB .aff)", hostileRows[row].label,
                  static_cast<double>(std::filesystem::file_size(aff)) / (1024.0 * 1024.0));
    backgroundLoad(dic, label);
    std::filesystem::remove_all(pattern);
}

void foregroundLoad(const std::string& list) {
    Context c(list);
    spell::SpellChecker checker(c.services());
    const auto t0 = Clock::now();
    const bool ok = checker.ensureDictionary();
    const double took = ms(Clock::now() - t0);
    std::printf("Foreground load of %s (progress window, events drained after every line)\n", list.c_str());
    // A box during the load was answered No by the prompter, so success is shown only when the
    // checker agrees and no box was counted.
    std::printf("  %-32s %12s\n", "loaded", ok && c.prompter.boxes == 0 ? "yes" : "NO");
    std::printf("  %-32s %12zu\n", "words stored", checker.store().size());
    std::printf("  %-32s %12.2f ms\n", "time", took);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin while being
    // constructed. A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> lists;
    bool hostile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hostile") {
            hostile = true;
        } else if (a.rfind("--hostile-row=", 0) == 0) {
            // The number starts after the 14 characters of the option and must be an index into
            // hostileRows. The process ends after this row and ignores later arguments.
            hostileLoad(std::stoul(a.substr(14)));
            return 0;
        } else if (a.rfind("--write-hostile=", 0) == 0) {
            // For a comparison with other programs: hostile0.dic ... in that folder.
            for (std::size_t row = 0; row < std::size(hostileRows); ++row) {
                hostileRows[row].make(a.substr(16) + "/hostile" + std::to_string(row));
                std::printf("hostile%zu: %s\n", row, hostileRows[row].label);
            }
            return 0;
        } else {
            // Anything that is not one of the options counts as the path of a list, so a mistyped
            // option is later shown as not installed.
            lists.emplace_back(a);
        }
    }
    // The default lists are used only when nothing was asked for; --hostile alone runs just the
    // hostile rows.
    if (lists.empty() && !hostile) lists = {"/usr/share/hunspell/en_US.dic", "/usr/share/dict/american-english"};
    for (const auto& list : lists) {
        if (!std::filesystem::exists(list)) {
            std::printf("%s: not installed, skipped\n", list.c_str());
            continue;
        }
        // Each of the two loads builds its own Context and checker, so the foreground load starts
        // from an empty store and not from the words just loaded.
        backgroundLoad(list);
        foregroundLoad(list);
        std::printf("\n");
    }
    if (hostile) {
        for (std::size_t row = 0; row < std::size(hostileRows); ++row) {
            // Output still buffered here would otherwise appear after that of the child process
            // when stdout goes to a file or pipe.
            std::fflush(stdout);
            // Runs this same program again with a single row. The quotes keep a program path with
            // spaces in one piece for the shell.
            const std::string command = std::string("'") + argv[0] + "' --hostile-row=" + std::to_string(row);
            // A row that crashes or exits with an error ends its own process alone, so the
            // remaining rows still run.
            if (std::system(command.c_str()) != 0) std::printf("row %zu failed\n", row);
            std::printf("\n");
        }
    }
    return 0;
}
