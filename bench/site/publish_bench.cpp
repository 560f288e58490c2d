// SPDX-License-Identifier: GPL-3.0-or-later
// Times Publish Changed Files through its entry, offscreen, against the
// project's test servers (pyftpdlib; vsftpd and OpenSSH's server when run as
// root) on a site of 2,000 files with 10 changed, beside uploading those 10
// files alone and uploading the whole site over the same session code.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bench/site/orvel_publish_bench [--runs 5]
//   [--servers pyftpdlib,vsftpd,sshd]
#include <fcntl.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "FtpTestServers.h"
#include "SshTestServer.h"
#include "VsftpdTestServer.h"
#include "framework/ModalLoops.h"
#include "framework/Prompter.h"
#include "framework/Settings.h"
#include "ftp/CurlSession.h"
#include "ftp/RemotePath.h"
#include "site/PublishWindow.h"

namespace fs = std::filesystem;
using namespace framework;
using namespace testsupport;
using Clock = std::chrono::steady_clock;

namespace {

// Answers every box at once and says which came.
class BenchPrompter : public Prompter {
public:
    // Holds the text of the latest message box. benchmark compares it with the expected wording to
    // see that a publish did the work being timed, and clears it where no box is expected.
    std::string lastText;
    Answer message(const std::string&, const std::string& text, MessageIcon, MessageButtons,
                   const std::function<void()>&) override {
        lastText = text;
        return Answer::Ok;
    }
    // This and the overrides below return an empty result at once, so no question can hold up a
    // run.
    std::optional<std::string> textInput(const std::string&, const std::string&, const std::string&, bool) override {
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

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// For an even count this takes the upper of the two middle values, v[2] of four, and it gives 0
// for an empty list.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int folders = 20;
constexpr int filesPerFolder = 100;
// changedPaths takes every second folder, so this can be at most half of folders.
constexpr int changedFiles = 10;

// Gives the path relative to the site, always one folder and one name: (4, 6) gives
// section04/page006.htm and (0, 2) gives section00/picture002.gif. uploadAlone relies on the
// single slash and on the section%02d form.
std::string pathOf(int folder, int file) {
    char name[64];
    // Two thirds pages, one third pictures, as in a small site built by hand.
    if (file % 3 == 2)
        std::snprintf(name, sizeof name, "section%02d/picture%03d.gif", folder, file);
    else
        std::snprintf(name, sizeof name, "section%02d/page%03d.htm", folder, file);
    return name;
}

// Pages of 2 to 20 KB, pictures of 10 to 80 KB, from a fixed seed.
std::uint64_t writeSite(const std::string& site) {
    // With a fixed seed this generator yields the same sequence on each run, so sizes and contents
    // are the same from one benchmark run to the next.
    std::mt19937_64 random(20270104);
    std::uint64_t total = 0;
    for (int d = 0; d < folders; ++d)
        for (int f = 0; f < filesPerFolder; ++f) {
            const std::string path = pathOf(d, f);
            const bool page = path.size() > 4 && path.compare(path.size() - 4, 4, ".htm") == 0;
            // The remainder stays below the factor, so pages have 2,048 to 20,479 bytes and
            // pictures 10,240 to 81,919. editPages needs at least 16 bytes in a page.
            const std::size_t size = page ? 2048 + random() % (18 * 1024) : 10240 + random() % (70 * 1024);
            std::string bytes(size, '\0');
            // Pages get lower-case letters only, pictures any byte value.
            for (auto& c : bytes) c = static_cast<char>(page ? 'a' + random() % 26 : random() & 0xFF);
            ftp::ftptest::writeFile(site + "/" + path, bytes);
            total += size;
        }
    return total;
}

// The pages edited between two publishes: one in each of ten folders.
std::vector<std::string> changedPaths() {
    std::vector<std::string> out;
    // A file number that is a multiple of 3 is always a page in pathOf, never a picture. The last
    // pair, i = 9, gives section18/page027.htm.
    for (int i = 0; i < changedFiles; ++i) out.push_back(pathOf(i * 2, 3 * i));
    return out;
}

void editPages(const std::string& site, int round) {
    for (const auto& path : changedPaths()) {
        std::string bytes = ftp::ftptest::readFile(site + "/" + path);
        // The same size, other bytes: only the digest tells.
        char mark[17];
        // The text is exactly 16 characters, "edited round 001" for round 1, and the 17th byte of
        // mark holds the terminator. The remainder keeps the number to three digits; a fourth
        // would be cut off. Consecutive rounds write different marks.
        std::snprintf(mark, sizeof mark, "edited round %03d", round % 1000);
        bytes.replace(0, 16, mark);
        ftp::ftptest::writeFile(site + "/" + path, bytes);
    }
}

// Presses Publish as soon as the list shows (at most a millisecond later),
// or Cancel when there is nothing to publish.
class PressPublish {
public:
    // The timer can only fire while an event loop runs, so the object is made before the publish
    // starts and does its work from inside the loop that the publish runs for its list.
    PressPublish() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* list = qobject_cast<site::PublishListDialog*>(top);
                // The cast gives null for other top-level windows. A list that isn't visible yet
                // is left for a later tick.
                if (!list || !list->isVisible()) continue;
                auto* publish = list->findChild<QAbstractButton*>("publishButton");
                auto* cancel = list->findChild<QAbstractButton*>("cancelButton");
                // Once pressed, it lets the event loop rest as a user would.
                timer_.stop();
                (publish->isEnabled() ? publish : cancel)->click();
            }
        });
        timer_.start();
    }

private:
    // Ends with the object, so no tick outlives the publish it was made for.
    QTimer timer_;
};

struct Target {
    const char* name;
    ftp::SelectedAccount account;
};

// Logs in and uploads each path of the site (into the same path below `under`)
// over the session code the transfer window uses, folders made first unless
// they are made beforehand; the time from the login to the last file.
double uploadAlone(const site::PublishServices& services, const Target& target, const std::string& site,
                   const std::vector<std::string>& paths, const std::string& under, bool makeFolders) {
    // Gives the session something to wait on. It is built before the clock starts, so its cost
    // isn't counted.
    site::PublishWindow window(services);
    const auto start = Clock::now();
    auto session =
        ftp::openAccountSession(window, target.account, services.settings.settingsFile, &ftp::openCurlSession);
    if (!session) {
        std::fprintf(stderr, "%s: no connection\n", target.name);
        return 0;
    }
    ftp::RemoteFolder base = session->startFolder();
    base.push_back(under);
    // A begin call only starts an operation. This waits for its end and returns its result, so the
    // next operation starts after the last one is done.
    auto run = [&] {
        window.wait(*session, [] {});
        return session->result();
    };
    if (makeFolders) {
        // The folder `under` has to exist before the sections can be made inside it. Results of
        // making folders are not looked at; only uploads are checked.
        session->beginMakeFolder(session->startFolder(), under);
        run();
        // Makes all 20 sections, whichever paths are to be uploaded. The name must have the same
        // form as in pathOf, or the uploads would aim at other folders.
        for (int d = 0; d < folders; ++d) {
            char name[32];
            std::snprintf(name, sizeof name, "section%02d", d);
            session->beginMakeFolder(base, name);
            run();
        }
    }
    std::uint64_t partial = 1;
    for (const auto& path : paths) {
        // Splits section04/page006.htm into the remote folder section04 and the file name
        // page006.htm.
        const auto slash = path.find('/');
        ftp::RemoteFolder folder = base;
        folder.push_back(path.substr(0, slash));
        // The counter gives each upload of this call its own number for the partial name.
        session->beginUpload(site + "/" + path, folder, path.substr(slash + 1), ftp::partialUploadName(partial++));
        // A failed upload is reported and the loop goes on, so the time then covers fewer files
        // than the list holds.
        if (!run().ok) std::fprintf(stderr, "%s: upload of %s failed\n", target.name, path.c_str());
    }
    return seconds(Clock::now() - start);
}

double publishOnce(const site::PublishServices& services, BenchPrompter& prompter, const Target& target,
                   const std::string& site, const std::string& records) {
    // Must exist before publishChangedFiles is called, since that call returns only after the list
    // has been answered. Its wait of up to one tick is part of the measured time.
    PressPublish press;
    const auto start = Clock::now();
    // The same records path is passed for each publish to one server, while main gives each server
    // a path of its own, so one server's publishes don't affect what another's finds changed.
    site::publishChangedFiles(services, target.account, site, {"", records, &ftp::openCurlSession});
    const double took = seconds(Clock::now() - start);
    // Printed after the time is taken, so asking for details doesn't change the figure.
    if (std::getenv("ORVEL_BENCH_DETAIL")) std::printf("  %s: %s\n", target.name, prompter.lastText.c_str());
    return took;
}

// The order matters: the first publish sends the whole site, and only after it can a round find
// nothing changed, then ten files changed. Unexpected messages go to stderr and the measuring goes
// on.
void benchmark(const site::PublishServices& services, BenchPrompter& prompter, const Target& target,
               const std::string& site, const std::string& records, int runs, std::uint64_t siteBytes) {
    std::vector<std::string> all;
    for (int d = 0; d < folders; ++d)
        for (int f = 0; f < filesPerFolder; ++f) all.push_back(pathOf(d, f));
    // The whole site, the first time with its folders made, then over the files it put there.
    std::vector<double> wholes{uploadAlone(services, target, site, all, "whole", true)};
    for (int i = 0; i < 2; ++i) wholes.push_back(uploadAlone(services, target, site, all, "whole", false));
    const double whole = median(wholes);
    const double first = publishOnce(services, prompter, target, site, records);
    // The wording up to " in " is fixed by the number of files; what follows it can differ from
    // run to run, so only the part before it is compared, at the start of the message.
    const std::string expectFirst = site::publishtexts::published(all.size(), 0, "");
    if (prompter.lastText.rfind(expectFirst.substr(0, expectFirst.find(" in ")), 0) != 0)
        std::fprintf(stderr, "%s: the first publish said: %s\n", target.name, prompter.lastText.c_str());

    std::vector<double> unchanged, tenChanged, tenAlone;
    // The folders of the ten alone are there before the clock starts, as the site's are for a publish.
    uploadAlone(services, target, site, changedPaths(), "ten", true);
    for (int round = 0; round < runs; ++round) {
        // A publish with nothing to do is expected to show no message. Without clearing, the text
        // of the publish before would look like one.
        prompter.lastText.clear();
        unchanged.push_back(publishOnce(services, prompter, target, site, records));
        if (!prompter.lastText.empty())
            std::fprintf(stderr, "%s: a publish of nothing said: %s\n", target.name, prompter.lastText.c_str());
        // Comes after the unchanged publish and before the other two, so that the publish and the
        // plain upload send the same ten files with the same bytes. round + 1 starts the marks at
        // 001.
        editPages(site, round + 1);
        tenChanged.push_back(publishOnce(services, prompter, target, site, records));
        if (prompter.lastText.rfind(std::to_string(changedFiles) + " files uploaded", 0) != 0)
            std::fprintf(stderr, "%s: a publish of ten said: %s\n", target.name, prompter.lastText.c_str());
        tenAlone.push_back(uploadAlone(services, target, site, changedPaths(), "ten", false));
    }
    const double ten = median(tenChanged), alone = median(tenAlone);
    std::printf("%-28s whole site %.3f s (%.1f MB, median of 3)   first publish %.3f s   unchanged %.4f s\n",
                target.name, whole, static_cast<double>(siteBytes) / (1 << 20), first, median(unchanged));
    // With 0.30 s for the publish, 0.25 s for the ten alone and 6 s for the whole site, this
    // prints a ratio of 1.20 and 20x.
    std::printf("%-28s 10 changed: publish %.4f s   uploaded alone %.4f s   ratio %.2f (target <= 1.5)   "
                "whole site / publish %.0fx (target >= 10)\n",
                target.name, ten, alone, ten / alone, whole / ten);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int runs = 5;
    std::string servers = "pyftpdlib,vsftpd,sshd";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--servers") == 0) servers = argv[i + 1];
    }
    // Looks for the name anywhere in the list. None of the three names contains another, so each
    // one selects only its own server.
    auto wanted = [&](const char* name) { return servers.find(name) != std::string::npos; };
    // Declared before the servers, so it is destroyed after them and their folders last as long as
    // they do.
    ftp::ftptest::TempDir tmp;
    const std::string site = tmp / "site";
    // The site is written once and shared by all servers. Edits made for one server are still
    // there for the next, but they keep each file's size, so this total stays right.
    const std::uint64_t siteBytes = writeSite(site);
    // The user's own ssh files stay out of it.
    const std::string home = tmp / "home";
    fs::create_directories(home);
    // Set before any server or session is created, so that they find the new home folder from the
    // start.
    setenv("HOME", home.c_str(), 1);
    unsetenv("SSH_AUTH_SOCK");

    Settings settings;
    settings.setProgramFolder(tmp.path());
    BenchPrompter prompter;
    ModalLoops loops;
    // Must hold the same prompter that is handed to benchmark separately, because the messages
    // arrive through the services and are read back from that object.
    const site::PublishServices services{settings, prompter, loops};
    std::printf("site: %d files in %d folders, %.1f MB; %d changed; median of %d runs\n", folders * filesPerFolder,
                folders, static_cast<double>(siteBytes) / (1 << 20), changedFiles, runs);

    // The block ends the server's life before the next server is started, so they don't run side
    // by side while times are taken.
    if (wanted("pyftpdlib")) {
        const std::string root = tmp / "py";
        fs::create_directories(root);
        ftp::ftptest::PyFtpServer server(root);
        benchmark(services, prompter,
                  {"FTP (pyftpdlib, MLSD)",
                   {"bench", ftp::ftptest::PyFtpServer::user, server.link(), ftp::ftptest::PyFtpServer::password, ""}},
                  site, tmp / "records-py", runs, siteBytes);
    }
    // The empty branch keeps unavailable() from being called for a server that wasn't asked for,
    // so no "not measured" line is printed for it.
    if (!wanted("vsftpd")) {
    } else if (const std::string why = ftp::ftptest::VsftpdServer::unavailable(); !why.empty()) {
        std::printf("vsftpd not measured: %s\n", why.c_str());
    } else {
        const std::string root = tmp / "vsftpd";
        ftp::ftptest::VsftpdServer server(root);
        benchmark(services, prompter,
                  {"FTP (vsftpd, LIST, no MFMT)",
                   {"bench", server.user(), server.link(), ftp::ftptest::VsftpdServer::password, ""}},
                  site, tmp / "records-vsftpd", runs, siteBytes);
    }
    // SFTP is the last part, so returning here skips nothing else. A server that can't be run is
    // no failure either: the exit code stays 0.
    if (!wanted("sshd")) return 0;
    if (const std::string why = ftp::ftptest::SshServer::unavailable(); !why.empty()) {
        std::printf("SFTP not measured: %s\n", why.c_str());
        return 0;
    }
    const std::string root = tmp / "sshd";
    ftp::ftptest::SshServer server(root);
    ftp::ftptest::writeFile(tmp / "known_hosts", "[127.0.0.1]:" + std::to_string(server.port()) + " " +
                                                     server.hostPublicKey("ed25519") + "\n");
    benchmark(services, prompter,
              {"SFTP (OpenSSH)", {"bench", server.user(), server.link(), ftp::ftptest::SshServer::password, ""}}, site,
              tmp / "records-sshd", runs, siteBytes);
    return 0;
}
