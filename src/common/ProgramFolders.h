// SPDX-License-Identifier: GPL-3.0-or-later
// Where both programs keep their files: beside the programs in a copy the user
// may write, in one per-user folder in an installed copy.
#pragma once

#include <string>
#include <string_view>

namespace common::programfolders {

// The help file, which lies beside the programs in a copy of their own.
inline constexpr const char* helpFileName = "orvel3hlp.htm";

// The files a program of this pair keeps, found from its program folder.
struct Folders {
    std::string program;   // the running program's own folder; the other program lies there too
    std::string settings;  // "Orvel.ini", "user.dic" and "Pathlet.ini"
    std::string data;      // the help file
    bool perUser = false;  // settings is the per-user folder, not the program folder
};
// Every folder ends with "/".

// What a program needs to know of its surroundings to find its folders.
struct Surroundings {
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME as given, possibly empty
    std::string home;           // the user's home folder
    // Whether the user may create files in a folder.
    bool (*writable)(const std::string& folder) = nullptr;
    // Whether a file of that name exists.
    bool (*exists)(const std::string& path) = nullptr;
};

// The per-user folder: $XDG_CONFIG_HOME/orvel/ when that is an absolute path
// (a relative one is ignored, as the desktop's rules say), otherwise
// ~/.config/orvel/; empty when there is no home folder either.
std::string perUserFolder(const Surroundings& s);

// The rule. A copy of its own (the build folder, a copy in the home folder)
// keeps everything beside the programs, as long as the user may write there.
// An installed copy (no help file beside the program, but one in the installed
// data folder) and a copy the user may not write keep their settings in the
// per-user folder. The help file is read from the installed data folder in an
// installed copy, from beside the program otherwise.
Folders locate(const std::string& programFolder, const Surroundings& s);

// A browser module of that name: beside the program or, failing that, in the
// installed module folder.
std::string moduleFile(const std::string& programFolder, const std::string& name, const Surroundings& s);

// A folder of the programs' state (records kept between runs, not settings):
// $XDG_STATE_HOME/orvel/<name> when that is an absolute path, otherwise
// ~/.local/state/orvel/<name>, the home folder taken from `home` or, when that
// is empty, the user database; empty when there is no home folder either. No
// "/" at the end.
std::string stateFolder(const char* xdgStateHome, const char* home, std::string_view name);
// The same from this process's environment.
std::string stateFolder(std::string_view name);

// The surroundings of this process: its environment and the file system.
Surroundings processSurroundings();

// Whether a settings folder can be used, creating it (mode 0700, with any
// missing parent) when it does not exist yet.
enum class FolderUse { Ready, NotAFolder, CannotCreate, NotWritable };
FolderUse prepareSettingsFolder(const std::string& folder);

// What either program tells when its settings folder cannot be used (each adds
// what follows for it); empty when the folder is ready.
std::string folderProblemText(FolderUse problem, const std::string& folder);

}  // namespace common::programfolders
