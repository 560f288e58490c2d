// SPDX-License-Identifier: GPL-3.0-or-later
// The folder rule both programs follow, so that they meet in one "Pathlet.ini".
#include "common/ProgramFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

#include "ProgramFoldersConfig.h"

namespace common::programfolders {

namespace {

// An empty folder becomes "/", the root, rather than staying empty, so perUserFolder tests for an
// empty home before it calls this.
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// Adding a file to a folder takes both write and search permission, so both are asked for.
bool writableFolder(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string perUserFolder(const Surroundings& s) {
    if (!s.xdgConfigHome.empty() && s.xdgConfigHome.front() == '/') return withSlash(s.xdgConfigHome) + "orvel/";
    if (s.home.empty()) return {};
    return withSlash(s.home) + ".config/orvel/";
}

Folders locate(const std::string& programFolder, const Surroundings& s) {
    Folders f;
    f.program = withSlash(programFolder);
    const std::string installedData = withSlash(f.program + installedDataFolder);
    // A help file beside the program wins even when the installed data folder has one too. With
    // neither, the copy counts as not installed and data falls back to the program folder.
    const bool installed = !s.exists(f.program + helpFileName) && s.exists(installedData + helpFileName);
    f.data = installed ? installedData : f.program;
    f.perUser = installed || !s.writable(f.program);
    // This can be empty when no home folder is known; prepareSettingsFolder answers CannotCreate
    // to that.
    f.settings = f.perUser ? perUserFolder(s) : f.program;
    return f;
}

std::string moduleFile(const std::string& programFolder, const std::string& name, const Surroundings& s) {
    const std::string beside = withSlash(programFolder) + name;
    // The fallback path is returned without testing that a file is there, so a caller cannot take
    // the result as proof that the module exists.
    return s.exists(beside) ? beside : withSlash(withSlash(programFolder) + installedModuleFolder) + name;
}

std::string stateFolder(const char* xdgStateHome, const char* home, std::string_view name) {
    std::string base;
    if (xdgStateHome && xdgStateHome[0] == '/') {
        base = xdgStateHome;
    } else {
        std::string h = home && home[0] ? home : "";
        if (h.empty()) {
            if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) h = pw->pw_dir;
        }
        if (h.empty()) return {};
        base = h + "/.local/state";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // With trailing slashes cut, a base of "/s//" and the name "x" give "/s/orvel/x".
    return base + "/orvel/" + std::string(name);
}

std::string stateFolder(std::string_view name) {
    return stateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"), name);
}

Surroundings processSurroundings() {
    Surroundings s;
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) s.xdgConfigHome = x;
    if (const char* h = std::getenv("HOME"); h && *h) {
        s.home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        s.home = pw->pw_dir;
    }
    // locate and moduleFile call these pointers without a null check, so both must be set before
    // the struct is handed on.
    s.writable = writableFolder;
    s.exists = fileExists;
    return s;
}

FolderUse prepareSettingsFolder(const std::string& folder) {
    if (folder.empty()) return FolderUse::CannotCreate;
    // Each missing folder on the way is made, private to the user.
    for (std::size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
        // Each pass takes the path up to the next slash, so "/a/b/" tries "/a", then "/a/b". The
        // last folder is made only when the path ends with "/", as the paths from locate do.
        const std::string part = folder.substr(0, at);
        struct stat st {};
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return FolderUse::NotAFolder;
            continue;
        }
        // EEXIST means something else made the name after the stat above; the checks after the
        // loop still judge the final folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FolderUse::CannotCreate;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return FolderUse::CannotCreate;
    if (!S_ISDIR(st.st_mode)) return FolderUse::NotAFolder;
    // A folder that was already there keeps its own mode, so it may still refuse new files.
    return writableFolder(folder) ? FolderUse::Ready : FolderUse::NotWritable;
}

std::string folderProblemText(FolderUse problem, const std::string& folder) {
    std::string text = "Unable to use the settings folder\n" + folder + "\n";
    switch (problem) {
    case FolderUse::NotAFolder:
        text += "A file of that name is in the way.";
        break;
    case FolderUse::CannotCreate:
        text += "It cannot be created.";
        break;
    case FolderUse::NotWritable:
        text += "It cannot be written to.";
        break;
    case FolderUse::Ready:
        // Drops the text begun above, so a ready folder gives an empty message.
        return {};
    }
    return text;
}

}  // namespace common::programfolders
