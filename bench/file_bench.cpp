// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a large file into a document and saving it again, in the process, beside cp of the same file.
//
//   QT_QPA_PLATFORM=offscreen orvel_file_bench FILE [RUNS]
//
// Prints, per run, the time of documents::readEditorFile (the file straight
// into the control's buffer, its line starts in one step), of
// documents::writeEditorFile after one key at the end (the buffer's two halves
// through the safe writer, fsync included) and of `cp FILE` into the same
// folder. Meant to be run under perf or callgrind to see where the time goes;
// the figures that count are those of bench/big_files_bench.py, from outside.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "documents/Document.h"
#include "documents/EditorFile.h"

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const std::string copy = file + ".saved";
    const std::string cpCopy = file + ".cp";
    for (int run = 0; run < runs; ++run) {
        documents::Document::Setup setup;
        setup.fileName = file;
        documents::Document d(setup, framework::EditorSettings{}, nullptr);
        auto t = std::chrono::steady_clock::now();
        if (documents::readEditorFile(d, file) != documents::ReadResult::Loaded) {
            std::fprintf(stderr, "cannot load %s\n", file.c_str());
            return 1;
        }
        const double open = seconds(t);
        d.insert(d.length(), "x");
        t = std::chrono::steady_clock::now();
        if (!documents::writeEditorFile(d, copy)) {
            std::fprintf(stderr, "cannot save %s\n", copy.c_str());
            return 1;
        }
        const double save = seconds(t);
        ::unlink(copy.c_str());
        t = std::chrono::steady_clock::now();
        const std::string command = "cp '" + file + "' '" + cpCopy + "'";
        if (std::system(command.c_str()) != 0) return 1;
        const double cp = seconds(t);
        ::unlink(cpCopy.c_str());
        std::printf("run %d: open %.3f s, %lld lines; save %.3f s; cp %.3f s (save/cp %.2f)\n", run + 1, open,
                    static_cast<long long>(d.lineCount()), save, cp, save / cp);
    }
    return 0;
}
