// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers for tests of the help viewer in this process: a program folder with a help file, and recorded message boxes.
#pragma once

#include <sys/stat.h>
#include <QString>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "viewer/Viewer.h"
#include "viewer/ViewerPrompts.h"

namespace viewer::viewertest {

// A temporary program folder; its name holds a blank and a "#" so that a
// wrongly built file address would break.
struct ProgramFolder {
    ProgramFolder() { std::filesystem::create_directory(path); }
    std::string ini() const { return read(path + "Pathlet.ini"); }
    void setIni(const std::string& bytes) const { write(path + "Pathlet.ini", bytes); }
    ino_t iniInode() const {
        struct stat st {};
        return ::stat((path + "Pathlet.ini").c_str(), &st) == 0 ? st.st_ino : 0;
    }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    testsupport::TempFolder temp;
    // The temporary folder without the closing "/", and the program folder in it.
    const std::string root = temp.path().substr(0, temp.path().size() - 1);
    const std::string path = root + "/help #1/";
};

struct PromptRecord {
    QString title;
    QString text;
    viewer::PromptIcon icon;
};

class RecordedPrompts : public viewer::ViewerPrompts {
public:
    void message(QWidget*, const QString& title, const QString& text, viewer::PromptIcon icon) override {
        calls.push_back({title, text, icon});
    }
    std::vector<PromptRecord> calls;
};

}  // namespace viewer::viewertest
