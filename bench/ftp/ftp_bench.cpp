// Times the transfer window against the curl program on one local pyftpdlib server:
// the scan of 10,000 entries in 100 folders, and a 200 MB download and upload,
// with the progress updates per second and the longest stall of the event loop.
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
#include "framework/AppContext.h"
#include "framework/Prompter.h"
#include "ftp/CurlFtpSession.h"
#include "ftp/TransferWindow.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Answers every box the benchmark causes: No to the lower-case question, the
// given folder and files to the choosers.
class BenchPrompter : public Prompter {
public:
    std::string folderAnswer;
    std::vector<std::string> filesAnswer;
    Answer message(const std::string&, const std::string& text, MessageIcon, MessageButtons,
                   const std::function<void()>&) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return Answer::No;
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
    std::optional<Colour> colour(Colour) override { return std::nullopt; }
    std::optional<FontChoice> font(const FontChoice&) override { return std::nullopt; }
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double timeCommand(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return seconds(Clock::now() - start);
}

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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ftptest::TempDir tmp;
    const std::string root = tmp / "root";
    const std::string local = tmp / "local";
    fs::create_directories(local);
    for (int d = 0; d < 100; ++d)
        for (int f = 0; f < 100; ++f) {
            char name[64];
            std::snprintf(name, sizeof name, "/d%03d/page %03d.htm", d, f);
            ftptest::writeFile(root + name, "x");
        }
    const std::uintmax_t size = 200ull << 20;
    ftptest::writeFile(root + "/big.bin", std::string(size, '\x5a'));
    ftptest::writeFile(local + "/up.bin", std::string(size, '\xa5'));

    ftptest::PyFtpServer server(root);
    const std::string url = "ftp://127.0.0.1:" + std::to_string(server.port());
    const std::string auth = std::string(" -s -u ") + ftptest::PyFtpServer::user + ":" + ftptest::PyFtpServer::password;

    AppContext ctx;
    ctx.setProgramFolder(tmp.path());
    BenchPrompter prompter;
    ctx.prompter = &prompter;
    ftp::SelectedAccount account{"bench", ftptest::PyFtpServer::user, "127.0.0.1:" + std::to_string(server.port()),
                                 ftptest::PyFtpServer::password, ""};
    auto sessions = [](const ftp::SessionSettings& s) -> std::unique_ptr<ftp::RemoteSession> {
        return std::make_unique<ftp::CurlFtpSession>(s);
    };

    // The same 101 folders listed by curl in one run over one connection.
    std::string listAll = "curl" + auth + " '" + url + "/'";
    for (int d = 0; d < 100; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "/d%03d/", d);
        listAll += " '" + url + name + "'";
    }
    listAll += " > /dev/null";

    std::vector<double> scans, curlScans;
    std::vector<Run> downs, ups;
    std::vector<double> curlDowns, curlUps;
    for (int round = 0; round < 3; ++round) {
        ftp::TransferWindow window(ctx, account, sessions);
        window.show();
        if (!window.controller().connect()) return 1;
        auto start = Clock::now();
        window.controller().scan();
        scans.push_back(seconds(Clock::now() - start));
        if (std::getenv("ORVEL_BENCH_DETAIL")) {
            start = Clock::now();
            window.treeReset();
            std::printf("filling the tree widget alone: %.3f s\n", seconds(Clock::now() - start));
        }
        if (window.controller().tree().size() != 10101) std::fprintf(stderr, "tree has %zu items\n", window.controller().tree().size());
        curlScans.push_back(timeCommand(listAll));

        // Download: check big.bin only.
        for (std::size_t i = 0; i < window.controller().tree().size(); ++i)
            window.controller().setChecked(i, window.controller().tree()[i].entry.name == "big.bin");
        prompter.folderAnswer = local;
        {
            LoopWatch watch;
            start = Clock::now();
            window.controller().download();
            downs.push_back({seconds(Clock::now() - start), window.progress().updates(), watch.longest});
        }
        curlDowns.push_back(timeCommand("curl" + auth + " '" + url + "/big.bin' -o '" + local + "/curl.bin'"));

        // Upload into the start folder: select d000's first file, whose folder is d000.
        prompter.filesAnswer = {local + "/up.bin"};
        window.controller().addFiles();
        int target = 0;
        for (std::size_t i = 0; i < window.controller().tree().size(); ++i)
            if (window.controller().tree()[i].entry.name == "big.bin") target = static_cast<int>(i);
        {
            LoopWatch watch;
            start = Clock::now();
            window.controller().upload(target);
            ups.push_back({seconds(Clock::now() - start), window.progress().updates(), watch.longest});
        }
        curlUps.push_back(timeCommand("curl" + auth + " -T '" + local + "/up.bin' '" + url + "/curl-up.bin'"));
    }

    const double mb = static_cast<double>(size) / (1 << 20);
    auto report = [&](const char* what, const std::vector<Run>& runs, const std::vector<double>& curl) {
        std::vector<double> t;
        int updatesPerSecond = 1 << 30;
        qint64 stall = 0;
        for (const auto& r : runs) {
            t.push_back(r.seconds);
            updatesPerSecond = std::min(updatesPerSecond, static_cast<int>(r.updates / r.seconds));
            stall = std::max(stall, r.longestStall);
        }
        const double ours = mb / median(t), theirs = mb / median(curl);
        std::printf("%-9s Orvel %7.1f MB/s   curl %7.1f MB/s   ratio %.2f   progress updates >= %d/s   longest event-loop stall %lld ms\n",
                    what, ours, theirs, ours / theirs, updatesPerSecond, static_cast<long long>(stall));
    };
    std::printf("scan of 10,000 entries in 100 folders: Orvel %.3f s   curl %.3f s   ratio %.2f (median of 3)\n",
                median(scans), median(curlScans), median(scans) / median(curlScans));
    report("download", downs, curlDowns);
    report("upload", ups, curlUps);
    return 0;
}
