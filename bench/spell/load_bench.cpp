// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the idle steps of the background load of a word list (count, total, longest) and the foreground load's time.
// A Hunspell list loads with the affix file beside it.
#include <stdlib.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/Documents.h"
#include "framework/HelpService.h"
#include "framework/IdleStep.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "spell/SpellChecker.h"
#include "spell/WordListFile.h"

namespace {

// No box may open while the lists load: any that does is counted and answered No.
class SilentPrompter : public Prompter {
public:
    int boxes = 0;
    Answer message(const std::string&, const std::string&, MessageIcon, MessageButtons,
                   const std::function<void()>&) override {
        ++boxes;
        return Answer::No;
    }
    std::optional<std::string> textInput(const std::string&, const std::string&, const std::string&, bool) override {
        ++boxes;
        return std::nullopt;
    }
    std::string openFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::vector<std::string> openFiles(const std::string&, const std::string&, const std::string&, int) override {
        return {};
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::string folder(const std::string&, const std::string&) override { return {}; }
    std::optional<Colour> colour(Colour) override { return std::nullopt; }
    std::optional<FontChoice> font(const FontChoice&) override { return std::nullopt; }
};

class NoHelp : public HelpService {
public:
    void showTopic(const std::string&) override {}
};

struct Context {
    std::string folder;
    Settings settings;
    SilentPrompter prompter;
    IdleStep idle;
    ModalLoops loops;
    NoHelp help;
    Documents documents{settings, prompter};

    explicit Context(const std::string& list) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-spell-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::exit(1);
        folder = pattern + "/";
        settings.setProgramFolder(folder);
        loops.setIdle(&idle);
        settings.dictionary = spell::dictionaryNameFor(settings.programFolder, list);
    }
    spell::Services services() { return {documents, prompter, settings, loops, help, &idle}; }
    ~Context() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void backgroundLoad(const std::string& list) {
    Context c(list);
    spell::SpellChecker checker(c.services());
    const auto wallStart = Clock::now();
    checker.startDictionaryLoad();
    const double opening = ms(Clock::now() - wallStart);
    if (!checker.dictionaryLoading()) {
        std::printf("%s: the background load did not start\n", list.c_str());
        return;
    }
    // The same zero-timeout timer the program's idle step is, with a clock around each step.
    c.idle.stop();
    std::vector<double> steps;
    steps.reserve(200000);
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto t0 = Clock::now();
        checker.dictionaryIdleStep();
        steps.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        if (!checker.dictionaryLoading()) {
            timer.stop();
            QCoreApplication::quit();
        }
    });
    timer.start();
    QCoreApplication::exec();
    const double wall = ms(Clock::now() - wallStart);
    double total = 0;
    for (double s : steps) total += s;
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double q) {
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
    };
    std::printf("Background load of %s\n", list.c_str());
    std::printf("  %-32s %12zu\n", "words stored", checker.store().size());
    std::printf(
        "  %-32s %12s\n", "affix file beside it",
        spell::affixFileFor(list).empty() || !std::filesystem::exists(spell::affixFileFor(list)) ? "no" : "yes");
    std::printf("  %-32s %12.3f ms\n", "start (open, affix file read)", opening);
    std::printf("  %-32s %12zu\n", "idle steps", steps.size());
    std::printf("  %-32s %12.2f ms\n", "time inside the steps", total / 1000.0);
    std::printf("  %-32s %12.3f us\n", "mean step", total / static_cast<double>(steps.size()));
    std::printf("  %-32s %12.3f us\n", "median step", at(0.5));
    std::printf("  %-32s %12.3f us\n", "99.9th percentile step", at(0.999));
    std::printf("  %-32s %12.3f us\n", "longest step", sorted.back());
    std::printf("  %-32s %12.2f ms\n", "start to loaded (event loop)", wall);
}

void foregroundLoad(const std::string& list) {
    Context c(list);
    spell::SpellChecker checker(c.services());
    const auto t0 = Clock::now();
    const bool ok = checker.ensureDictionary();
    const double took = ms(Clock::now() - t0);
    std::printf("Foreground load of %s (progress window, events drained after every line)\n", list.c_str());
    std::printf("  %-32s %12s\n", "loaded", ok && c.prompter.boxes == 0 ? "yes" : "NO");
    std::printf("  %-32s %12zu\n", "words stored", checker.store().size());
    std::printf("  %-32s %12.2f ms\n", "time", took);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<std::string> lists;
    for (int i = 1; i < argc; ++i) lists.emplace_back(argv[i]);
    if (lists.empty()) lists = {"/usr/share/hunspell/en_US.dic", "/usr/share/dict/american-english"};
    for (const auto& list : lists) {
        if (!std::filesystem::exists(list)) {
            std::printf("%s: not installed, skipped\n", list.c_str());
            continue;
        }
        backgroundLoad(list);
        foregroundLoad(list);
        std::printf("\n");
    }
    return 0;
}
