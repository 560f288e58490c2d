// SPDX-License-Identifier: GPL-3.0-or-later
// Times the transfer window against the curl program on the same local server,
// over FTP (pyftpdlib) and over SFTP (OpenSSH's server, when run as root): the
// scan of 10,000 entries in 100 folders, and a 200 MB download and upload, with
// the progress updates per second and the longest stall of the event loop.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/ftp/orvel_ftp_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FtpTestServers.h"
#include "SshTestServer.h"
#include "framework/HelpService.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/CurlSession.h"
#include "ftp/FtpServices.h"
#include "ftp/FtpTexts.h"
#include "ftp/TransferWindow.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Serves solely to fill the help slot of ftp::Services; a request for a topic does nothing, so no
// help window can hold up a timed run.
class NoHelp : public framework::HelpService {
public:
    void showTopic(const std::string&) override {}
};

// Reports failure for whatever it is asked to open, so the benchmark starts no outside program
// through it.
class NoOpener : public framework::DesktopOpener {
public:
    bool open(const std::string&) override { return false; }
};

// Answers every box the benchmark causes: Yes to replacing the local copy a
// round before downloaded, No to the lower-case question, the given folder and
// files to the choosers.
class BenchPrompter : public framework::Prompter {
public:
    std::string folderAnswer;
    std::vector<std::string> filesAnswer;
    // Compared with the box text character by character, so it has to be built by the same
    // ftp::texts function, with the same path, before the download starts.
    std::string replaceQuestion;
    // Returns at once, without running a dialog. A text that isn't the expected question goes to
    // stderr, which makes a box that changed the course of a run visible beside the figures.
    framework::Answer message(const std::string&, const std::string& text, framework::MessageIcon,
                              framework::MessageButtons, const std::function<void()>&) override {
        if (text == replaceQuestion) return framework::Answer::Yes;
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return framework::Answer::No;
    }
    std::optional<std::string> textInput(const std::string&, const std::string&, const std::string&, bool) override {
        return std::nullopt;
    }
    std::string openFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::vector<std::string> openFiles(const std::string&, const std::string&, const std::string&, int) override {
        return filesAnswer;
    }
    std::string saveFile(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    std::string folder(const std::string&, const std::string&) override { return folderAnswer; }
    std::optional<framework::Colour> colour(framework::Colour) override { return std::nullopt; }
    std::optional<framework::FontChoice> font(const framework::FontChoice&) override { return std::nullopt; }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The time covers the shell, the start of the program and, for curl, its connection and login.
// std::system blocks this thread, so the Qt event loop stands still meanwhile. A failing command
// is reported on stderr, yet its time is still returned.
double timeCommand(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return seconds(Clock::now() - start);
}

// Takes its own copy, so sorting leaves the caller's order alone. The list must not be empty. With
// three rounds the index is 3 / 2 = 1, the middle value: 0.9, 0.5, 0.6 gives 0.6.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Measures the event loop while work runs: the longest gap between two turns of a 5 ms timer.
struct LoopWatch {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    // The timer fires only while events are processed, so the watched call has to run the event
    // loop itself. Turns at 5, 10 and 60 ms give a longest gap of 50. The first gap counts from
    // construction, as last starts at 0. The lambda keeps this, so the object must stay where it
    // was built.
    LoopWatch() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        timer.start();
    }
};

struct Run {
    double seconds = 0;
    int updates = 0;
    qint64 longestStall = 0;
};

// One server as the transfer window and the curl program reach it.
struct Target {
    const char* protocol;
    ftp::SelectedAccount account;
    std::string url;   // the address of the login folder, without the last "/"
    std::string curl;  // "curl" and the options for this server
};

// 209,715,200 bytes, the size of both the downloaded and the uploaded file; the MB/s figures are
// derived from it too.
constexpr std::uintmax_t bigFile = 200ull << 20;

// Runs three rounds, with Orvel and then curl doing each job, and prints the medians at the end. A
// failed connection in any round returns early, without printing the results of the rounds before.
void benchmark(const Target& target, const ftp::Services& services, BenchPrompter& prompter, const std::string& local) {
    // The same 101 folders listed by curl in one run over one connection.
    std::string listAll = target.curl + " '" + target.url + "/'";
    // Folder names must match those main() creates: d = 7 gives "/d007/". The closing slash makes
    // curl list the folder rather than fetch a file.
    for (int d = 0; d < 100; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "/d%03d/", d);
        listAll += " '" + target.url + name + "'";
    }
    listAll += " > /dev/null";

    std::vector<double> scans, curlScans;
    std::vector<Run> downs, ups;
    std::vector<double> curlDowns, curlUps;
    for (int round = 0; round < 3; ++round) {
        ftp::TransferWindow window(services, target.account, &ftp::openCurlSession);
        window.show();
        // Connecting happens before the clock starts, so Orvel's scan time leaves it out.
        if (!window.controller().connect()) {
            std::fprintf(stderr, "%s: no connection\n", target.protocol);
            return;
        }
        auto start = Clock::now();
        window.controller().scan();
        scans.push_back(seconds(Clock::now() - start));
        // The variable's presence is enough, whatever its value. The refill is timed apart and
        // doesn't enter the scan figures.
        if (std::getenv("ORVEL_BENCH_DETAIL")) {
            start = Clock::now();
            window.treeReset();
            std::printf("filling the tree widget alone: %.3f s\n", seconds(Clock::now() - start));
        }
        // 100 folders, 100 x 100 pages and big.bin make 10,101. A different count is reported, but
        // the round goes on.
        if (window.controller().tree().size() != 10101)
            std::fprintf(stderr, "tree has %zu items\n", window.controller().tree().size());
        curlScans.push_back(timeCommand(listAll));

        // Download: check big.bin only.
        for (std::size_t i = 0; i < window.controller().tree().size(); ++i)
            window.controller().setChecked(i, window.controller().tree()[i].entry.name == "big.bin");
        // Both answers must be in place before download() asks for them. The local folder is
        // shared by the rounds and by both protocols, so big.bin is already there after the first
        // download.
        prompter.folderAnswer = local;
        prompter.replaceQuestion = ftp::texts::replaceLocalFileQuestion(local + "/big.bin");
        {
            // The inner block ends the watch before curl runs, so the wait for that program isn't
            // taken for a stall.
            LoopWatch watch;
            start = Clock::now();
            window.controller().download();
            // Braces evaluate from left to right, so the elapsed time is taken before the counters
            // are read.
            downs.push_back({seconds(Clock::now() - start), window.progress().updates(), watch.longest});
        }
        curlDowns.push_back(timeCommand(target.curl + " '" + target.url + "/big.bin' -o '" + local + "/curl.bin'"));

        // Upload into the login folder, where big.bin is.
        prompter.filesAnswer = {local + "/up.bin"};
        // Gets its file list from the prompter, so filesAnswer has to be set first.
        window.controller().addFiles();
        int destination = 0;
        for (std::size_t i = 0; i < window.controller().tree().size(); ++i)
            if (window.controller().tree()[i].entry.name == "big.bin") destination = static_cast<int>(i);
        {
            LoopWatch watch;
            start = Clock::now();
            window.controller().upload(destination);
            ups.push_back({seconds(Clock::now() - start), window.progress().updates(), watch.longest});
        }
        // Stored under a name of its own, so curl doesn't write over the file Orvel sent.
        curlUps.push_back(timeCommand(target.curl + " -T '" + local + "/up.bin' '" + target.url + "/curl-up.bin'"));
    }

    const double mb = static_cast<double>(bigFile) / (1 << 20);
    auto report = [&](const char* what, const std::vector<Run>& runs, const std::vector<double>& curl) {
        std::vector<double> t;
        // A start value above any real rate, so the first run replaces it.
        int updatesPerSecond = 1 << 30;
        qint64 stall = 0;
        for (const auto& r : runs) {
            t.push_back(r.seconds);
            // The slowest rate and the longest stall of the runs are kept, while the speed uses
            // the median. The rate is cut to a whole number: 45 updates in 2 s count as 22.
            updatesPerSecond = std::min(updatesPerSecond, static_cast<int>(r.updates / r.seconds));
            stall = std::max(stall, r.longestStall);
        }
        // 200 MB in a median of 0.5 s is 400 MB/s.
        const double ours = mb / median(t), theirs = mb / median(curl);
        std::printf("%-4s %-9s Orvel %7.1f MB/s   curl %7.1f MB/s   ratio %.2f   progress updates >= %d/s   longest "
                    "event-loop stall %lld ms\n",
                    target.protocol, what, ours, theirs, ours / theirs, updatesPerSecond,
                    static_cast<long long>(stall));
    };
    // This ratio divides times, so below 1 means Orvel was faster; in the transfer lines it
    // divides speeds, and above 1 means that.
    std::printf("%-4s scan of 10,000 entries in 100 folders: Orvel %.3f s   curl %.3f s   ratio %.2f (median of 3)\n",
                target.protocol, median(scans), median(curlScans), median(scans) / median(curlScans));
    report("download", downs, curlDowns);
    report("upload", ups, curlUps);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Declared before the servers and therefore destroyed after them, so the folder they serve
    // outlives them.
    ftp::ftptest::TempDir tmp;
    const std::string root = tmp / "root";
    const std::string local = tmp / "local";
    fs::create_directories(local);
    // One-byte files keep the scan a matter of listing. The names contain a space, as in
    // "/d007/page 042.htm".
    for (int d = 0; d < 100; ++d)
        for (int f = 0; f < 100; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "/d%03d/page %03d.htm", d, f);
            ftp::ftptest::writeFile(root + name, "x");
        }
    ftp::ftptest::writeFile(root + "/big.bin", std::string(bigFile, '\x5a'));
    ftp::ftptest::writeFile(local + "/up.bin", std::string(bigFile, '\xa5'));
    // The user's own ssh files stay out of it.
    const std::string home = tmp / "home";
    fs::create_directories(home);
    // Set before the servers and curl are started, because child processes inherit the
    // environment. Without SSH_AUTH_SOCK, no keys from a running agent come into play.
    setenv("HOME", home.c_str(), 1);
    unsetenv("SSH_AUTH_SOCK");

    framework::Settings settings;
    // The same temporary folder later receives known_hosts, which has to be written before the
    // SFTP window connects.
    settings.setProgramFolder(tmp.path());
    BenchPrompter prompter;
    framework::ModalLoops loops;
    NoHelp help;
    NoOpener opener;
    const ftp::Services services{settings, prompter, loops, help, opener};

    {
        // The block ends this server before the SFTP part begins; both serve the same root.
        ftp::ftptest::PyFtpServer server(root);
        const std::string link = "127.0.0.1:" + std::to_string(server.port());
        benchmark(
            {"FTP",
             {"bench", ftp::ftptest::PyFtpServer::user, link, ftp::ftptest::PyFtpServer::password, ""},
             "ftp://" + link,
             std::string("curl -s -u ") + ftp::ftptest::PyFtpServer::user + ":" + ftp::ftptest::PyFtpServer::password},
            services, prompter, local);
    }
    // An empty reason means the server can run. Otherwise the program still ends with 0, as the
    // FTP part is done.
    if (const std::string why = ftp::ftptest::SshServer::unavailable(); !why.empty()) {
        std::printf("SFTP not measured: %s\n", why.c_str());
        return 0;
    }
    ftp::ftptest::SshServer server(root);
    // The server is known to both programs: Orvel through its own list, curl by the key's fingerprint.
    ftp::ftptest::writeFile(tmp / "known_hosts", "[127.0.0.1]:" + std::to_string(server.port()) + " " +
                                                     server.hostPublicKey("ed25519") + "\n");
    // curl wants the bare base64 hash, so substr(7) drops the seven characters of "SHA256:".
    const std::string curl = "curl -s -u " + server.user() + ":" + ftp::ftptest::SshServer::password +
                             " --hostpubsha256 " + server.fingerprint("ed25519").substr(7);
    // The SFTP address needs the full path of root; fs::canonical makes it absolute with symbolic
    // links resolved, and throws if root doesn't exist.
    benchmark({"SFTP",
               {"bench", server.user(), server.link(), ftp::ftptest::SshServer::password, ""},
               server.link() + fs::canonical(root).string(),
               curl},
              services, prompter, local);
    return 0;
}
