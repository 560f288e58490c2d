// SPDX-License-Identifier: GPL-3.0-or-later
// Recovery records: key press cost at the end of a large page with and without a record, bytes written
// in a minute of typing, the time a large page takes to come back at the next start, and what the first key
// in a gigabyte file costs.
//
//   orvel_recovery_bench --page PAGE.htm --scratch DIR [--keys 200] [--runs 3] [--minute 60] [--gigabyte LOG]
//
// Runs offscreen (QT_QPA_PLATFORM=offscreen); prints a table.
#include <QApplication>
#include <QKeyEvent>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

#include "app/Startup.h"
#include "common/SafeFile.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "documents/EditorFile.h"
#include "editor/Editor.h"
#include "editor/EditorSetup.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "recovery/EditorRecording.h"
#include "windows/ChildWindows.h"

namespace {

using Clock = std::chrono::steady_clock;
using Sci = QsciScintillaBase;

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// CPU time of the calling thread: the user-interface thread's own work, which
// other programs on a shared machine do not stretch.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "recovery_bench: %s\n", what.c_str());
    std::exit(1);
}

// CPU time of the whole process, every thread (the recovery writer's too), user and system.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double mean(const std::vector<double>& v) {
    return v.empty() ? 0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

void settle(QWidget& w) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    (void)w.grab();
    QApplication::processEvents();
}

// A document as the program makes it: HTML colouring, the page loaded and
// styled, its control shown 1000 x 800, the caret at the end.
std::unique_ptr<documents::Document> loadedDocument(const std::string& page) {
    documents::Document::Setup setup;
    setup.fileName = page;
    setup.kind = documents::DocumentKind::Html;
    auto d = std::make_unique<documents::Document>(std::move(setup), framework::EditorSettings{}, nullptr);
    if (documents::readEditorFile(*d, page) != documents::ReadResult::Loaded) fail("cannot read " + page);
    editor::EditorControl* ed = &d->control();
    ed->resize(1000, 800);
    ed->show();
    settle(*ed);
    ed->send(Sci::SCI_COLOURISE, 0, -1);
    ed->setFocus();
    ed->send(Sci::SCI_DOCUMENTEND);
    settle(*ed);
    return d;
}

struct Press {
    double wall = 0, cpu = 0;
};

// One real key press through the control's key handling, then what the event
// loop does next (the journal's step among it) and a repaint.
Press pressX(editor::EditorControl& ed) {
    const auto t0 = Clock::now();
    const double c0 = threadCpuMs();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&ed, &press);
    QApplication::sendEvent(&ed, &release);
    QApplication::processEvents();
    (void)ed.grab();
    QApplication::processEvents();
    return {ms(t0, Clock::now()), threadCpuMs() - c0};
}

enum class Mode { Record, InsertedDeletedEvents };

struct Attached {
    std::unique_ptr<recovery::RecoveryWriter> writer;
    std::unique_ptr<recovery::EditorRecording> recording;
};

Attached attach(documents::Document& d, Mode mode, const std::string& page, const std::string& folder) {
    Attached a;
    editor::EditorControl& ed = d.control();
    if (mode == Mode::Record) {
        a.writer = std::make_unique<recovery::RecoveryWriter>(folder);
        const recovery::RecordInfo info{page, 1, false};
        a.recording = std::make_unique<recovery::EditorRecording>(*a.writer, d, [info] { return info; });
        a.recording->journal().markSaved(info, true, recovery::identityOfFile(page));
    } else if (mode == Mode::InsertedDeletedEvents) {
        // The events the control's accessibility support acts on, with a listener.
        ed.send(Sci::SCI_SETMODEVENTMASK, Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT);
        QObject::connect(&ed, &Sci::SCN_MODIFIED, &ed,
                         [](long, int, const char*, long, long, long, int, int, int, int) {});
    }
    return a;
}

void finish(Attached& a) {
    if (!a.recording) return;
    while (a.recording->journal().hasWork()) QApplication::processEvents();
    a.writer->flush();
}

struct KeyFigures {
    double median = 0, mean = 0, cpuMedian = 0, cpuMean = 0, first = 0, worst = 0;
};

KeyFigures figures(const std::vector<Press>& p) {
    std::vector<double> wall, cpu;
    for (const Press& x : p) {
        wall.push_back(x.wall);
        cpu.push_back(x.cpu);
    }
    return {median(wall), mean(wall),   median(cpu),
            mean(cpu),    wall.front(), *std::max_element(wall.begin(), wall.end())};
}

// Two windows of the same page, one kept without a record and one with; the
// key presses take turns between them, so that whatever else the machine does
// weighs on both alike.
std::pair<KeyFigures, KeyFigures> typeAtEnd(const std::string& page, const std::string& folder, int keys) {
    auto plain = loadedDocument(page);
    auto recorded = loadedDocument(page);
    Attached a = attach(*recorded, Mode::Record, page, folder);
    std::vector<Press> off, on;
    for (int k = 0; k < keys; ++k) {
        off.push_back(pressX(plain->control()));
        on.push_back(pressX(recorded->control()));
    }
    finish(a);
    if (a.writer->takeFailure()) fail("the record could not be written");
    return {figures(off), figures(on)};
}

KeyFigures typeWithInsertedDeletedEvents(const std::string& page, int keys) {
    auto d = loadedDocument(page);
    attach(*d, Mode::InsertedDeletedEvents, page, {});
    std::vector<Press> p;
    for (int k = 0; k < keys; ++k) p.push_back(pressX(d->control()));
    return figures(p);
}

void keepRecords(const std::string& folder, const std::string& keep);

// A minute of typing at ten keys a second; the record is copied to `keep`
// afterwards, as a crash would leave it.
std::uint64_t typeForAMinute(const std::string& page, const std::string& folder, const std::string& keep, int seconds) {
    auto d = loadedDocument(page);
    editor::EditorControl* ed = &d->control();
    Attached a = attach(*d, Mode::Record, page, folder);
    const auto start = Clock::now();
    for (int k = 0; k < seconds * 10; ++k) {
        while (Clock::now() < start + std::chrono::milliseconds(100 * k))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Now and then a correction.
        if (k % 10 == 9) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QApplication::sendEvent(ed, &press);
        } else {
            pressX(*ed);
        }
    }
    finish(a);
    const std::uint64_t written = a.writer->bytesWritten();
    keepRecords(folder, keep);
    return written;
}

// The records of `folder` as a crash would leave them, in `keep`: a base
// linked to the page stays a link to it (a copy would not be the file the
// record names).
void keepRecords(const std::string& folder, const std::string& keep) {
    std::filesystem::remove_all(keep);
    std::filesystem::create_directories(keep);
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string to = keep + "/" + e.path().filename().string();
        if (e.path().extension() == ".orvb")
            std::filesystem::create_hard_link(e.path(), to);
        else
            std::filesystem::copy_file(e.path(), to);
    }
}

class YesPrompter : public framework::Prompter {
public:
    int questions = 0;
    framework::Answer message(const std::string&, const std::string&, framework::MessageIcon, framework::MessageButtons,
                              const std::function<void()>&) override {
        ++questions;
        return framework::Answer::Yes;
    }
    std::optional<std::string> textInput(const std::string&, const std::string&, const std::string&, bool) override {
        return std::nullopt;
    }
    std::string openFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::vector<std::string> openFiles(const std::string&, const std::string&, const std::string&, int) override {
        return {};
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::string folder(const std::string&, const std::string&) override { return {}; }
    std::optional<framework::Colour> colour(framework::Colour) override { return std::nullopt; }
    std::optional<framework::FontChoice> font(const framework::FontChoice&) override { return std::nullopt; }
};

class NoOpener : public framework::DesktopOpener {
public:
    bool open(const std::string&) override { return false; }
};

// Start-up time of the editor with the records of `folder` to give back.
double startWith(const std::string& scratch, const std::string& folder, std::size_t expectLength, int& questions) {
    std::filesystem::create_directories(scratch + "/prog");
    framework::Settings settings;
    YesPrompter prompter;
    NoOpener opener;
    settings.setProgramFolder(scratch + "/prog/");
    settings.recoveryFolder = folder;
    framework::ModalLoops loops;
    app::Orvel orvel(settings, loops, app::Platform{prompter, opener});
    const auto t0 = Clock::now();
    if (!orvel.start({})) fail("the editor did not start");
    const double took = ms(t0, Clock::now());
    questions = prompter.questions;
    if (expectLength) {
        documents::Documents& documents = *orvel.documents();
        if (documents.size() != 1) fail("the page did not come back in one window");
        const auto length = static_cast<std::size_t>(documents.at(0).length());
        if (length != expectLength) fail("the page came back with another length");
        documents.at(0).markSaved();
    }
    orvel.shutdown();
    return took;
}

struct FirstKey {
    double cpu = 0;    // the whole process, from the key until the record is on disk
    double uiCpu = 0;  // the user-interface thread alone
    double wall = 0;   // from the key until the record is on disk
    std::string way;   // how the record's base was made
};

// The first key at the end of a large plain-text file shown 1000 x 800, with
// the record's base the file itself (fileBaseFrom as the editor has it) or a
// copy of the text (fileBaseFrom beyond the text, as before); without a
// record when `record` is false.
FirstKey firstKeyIn(const std::string& file, const std::string& folder, bool record, std::uint64_t fileBaseFrom) {
    documents::Document::Setup setup;
    setup.fileName = file;
    auto d = std::make_unique<documents::Document>(std::move(setup), framework::EditorSettings{}, nullptr);
    if (documents::readEditorFile(*d, file) != documents::ReadResult::Loaded) fail("cannot read " + file);
    editor::EditorControl& ed = d->control();
    ed.resize(1000, 800);
    ed.show();
    ed.setFocus();
    ed.send(Sci::SCI_DOCUMENTEND);
    settle(ed);
    std::filesystem::remove_all(folder);
    std::unique_ptr<recovery::RecoveryWriter> writer;
    std::unique_ptr<recovery::EditorRecording> recording;
    const recovery::RecordInfo info{file, 0, false};
    if (record) {
        writer = std::make_unique<recovery::RecoveryWriter>(folder);
        recording = std::make_unique<recovery::EditorRecording>(
            *writer, *d, [info] { return info; }, fileBaseFrom);
        recording->journal().markSaved(info, true, recovery::identityOfFile(file));
    }
    FirstKey k;
    const auto t0 = Clock::now();
    const double c0 = processCpuMs(), u0 = threadCpuMs();
    pressX(ed);
    if (recording) {
        while (recording->journal().hasWork()) QApplication::processEvents();
        writer->flush();
    }
    k.wall = ms(t0, Clock::now());
    k.uiCpu = threadCpuMs() - u0;
    k.cpu = processCpuMs() - c0;
    if (recording) {
        using Way = recovery::RecoveryWriter::BaseWay;
        const Way way = writer->baseWay(recording->journal().recordId());
        k.way = way == Way::Link       ? "linked"
                : way == Way::Clone    ? "cloned"
                : way == Way::FileCopy ? "copied from the file"
                : way == Way::Inline   ? "a copy of the text"
                                       : "none";
        if (writer->takeFailure()) fail("the record could not be written");
        d->markSaved();
        recording.reset();
        writer.reset();
    }
    // The control goes with the next deferred deletion: now, before the next gigabyte.
    d.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return k;
}

std::string argument(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string page = argument(argc, argv, "--page", "");
    const std::string scratch = argument(argc, argv, "--scratch", "");
    const int keys = std::stoi(argument(argc, argv, "--keys", "200"));
    const int runs = std::stoi(argument(argc, argv, "--runs", "3"));
    const int minute = std::stoi(argument(argc, argv, "--minute", "60"));
    const std::string gigabyte = argument(argc, argv, "--gigabyte", "");
    if (page.empty() || scratch.empty())
        fail("usage: --page PAGE.htm --scratch DIR [--keys N] [--runs N] [--minute S]");
    const auto pageSize = std::filesystem::file_size(page);

    // Key presses at the end of the page, runs taking turns.
    std::vector<KeyFigures> off, on;
    for (int r = 0; r < runs; ++r) {
        const auto [a, b] = typeAtEnd(page, scratch + "/keys", keys);
        off.push_back(a);
        on.push_back(b);
    }
    const KeyFigures slow = typeWithInsertedDeletedEvents(page, 5);
    const auto pick = [](const std::vector<KeyFigures>& v, double KeyFigures::*f) {
        std::vector<double> x;
        for (const KeyFigures& k : v) x.push_back(k.*f);
        return median(x);
    };
    std::printf("\nKey presses at the end of a %.0f MiB page (shown 1000 x 800, %d keys, median of %d runs), ms\n",
                static_cast<double>(pageSize) / (1 << 20), keys, runs);
    std::printf("  %-44s %10s %10s %8s\n", "", "no record", "record", "ratio");
    for (const auto& [name, field] :
         {std::pair{"per key, median", &KeyFigures::median}, std::pair{"per key, mean", &KeyFigures::mean},
          std::pair{"per key, UI thread CPU, median", &KeyFigures::cpuMedian},
          std::pair{"per key, UI thread CPU, mean", &KeyFigures::cpuMean},
          std::pair{"first key (the record starts)", &KeyFigures::first},
          std::pair{"slowest key", &KeyFigures::worst}}) {
        const double a = pick(off, field), b = pick(on, field);
        std::printf("  %-44s %10.3f %10.3f %8.3f\n", name, a, b, b / a);
    }
    std::printf("  %-44s %10.1f\n", "inserted/deleted events instead, per key", slow.median);

    // A minute of typing at ten keys a second.
    const std::string kept = scratch + "/crashed";
    const std::uint64_t written = typeForAMinute(page, scratch + "/minute", kept, minute);
    // With the page's file as the base, only the journal is written; a copy
    // of the text as base would add the page's size once.
    const std::uint64_t copies = written / pageSize;
    std::printf("\n%d s of typing at 10 keys/s: %.1f KiB written to the record (page %.2f MiB; %llu copies of it, "
                "journal about %.0f bytes)\n",
                minute, static_cast<double>(written) / 1024, static_cast<double>(pageSize) / (1 << 20),
                static_cast<unsigned long long>(copies), static_cast<double>(written - copies * pageSize));

    // Giving the page back at the next start.
    int questions = 0;
    // Nine keys of ten add an "x", the tenth takes one away.
    const std::size_t expected = pageSize + static_cast<std::size_t>(minute) * 8;
    std::filesystem::create_directories(scratch + "/empty");
    std::vector<double> plain, back;
    for (int r = 0; r < runs; ++r) {
        plain.push_back(startWith(scratch + "/start", scratch + "/empty", 0, questions));
        keepRecords(kept, scratch + "/again");
        back.push_back(startWith(scratch + "/start", scratch + "/again", expected, questions));
        if (questions != 1) fail("no recovery question");
    }
    std::printf("\nStart-up, median of %d: %.0f ms with an empty recovery folder, %.0f ms giving the page back "
                "(%.0f ms more; the text in its window and in a record of its own)\n",
                runs, median(plain), median(back), median(back) - median(plain));

    if (!gigabyte.empty()) {
        const double size = static_cast<double>(std::filesystem::file_size(gigabyte));
        std::printf("\nFirst key at the end of a %.2f GB file (plain text, shown 1000 x 800), until its record is on "
                    "disk; median of %d\n",
                    size / 1e9, runs);
        std::printf("  %-40s %12s %12s %10s  %s\n", "", "CPU, ms", "UI CPU, ms", "wall, ms", "base");
        for (const auto& [name, record, from] :
             {std::tuple{"no record", false, std::uint64_t{0}},
              std::tuple{"record, the file as base", true, recovery::DocumentJournal::defaultFileBaseFrom},
              std::tuple{"record, a copy of the text as base", true, std::numeric_limits<std::uint64_t>::max()}}) {
            std::vector<double> cpu, ui, wall;
            std::string way;
            for (int r = 0; r < runs; ++r) {
                const FirstKey k = firstKeyIn(gigabyte, scratch + "/gigabyte", record, from);
                cpu.push_back(k.cpu);
                ui.push_back(k.uiCpu);
                wall.push_back(k.wall);
                way = k.way;
            }
            std::printf("  %-40s %12.1f %12.1f %10.1f  %s\n", name, median(cpu), median(ui), median(wall), way.c_str());
        }
    }
    return 0;
}
