// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary folders and file bytes for the spell checker's tests that need no Qt.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TestSupport.h"

namespace spell::spelltest {

// A temporary folder that names the files in it.
class Folder : public testsupport::TempFolder {
public:
    std::string file(const std::string& name) const { return path() + name; }
};

inline std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace spell::spelltest
