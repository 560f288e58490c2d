// SPDX-License-Identifier: GPL-3.0-or-later
// Program-wide state, created by the entry and handed to every subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/HelpService.h"
#include "framework/LoopGuard.h"
#include "framework/Settings.h"

namespace programfolders {
struct Folders;
}
class CommandTable;
class DesktopOpener;
class DocumentManager;
class IdleStep;
class Prompter;
class QWidget;
namespace spell {
class SpellChecker;
}

struct AppContext {
    // Folders end with "/". The program folder holds both programs; the
    // settings folder "Orvel.ini", "user.dic" and "Pathlet.ini" (the program
    // folder itself in a copy of its own, a per-user folder in an installed
    // copy); the data folder the help file.
    std::string programFolder;
    std::string settingsFolder;
    std::string dataFolder;
    std::string settingsFile;
    std::string documentFolder;
    // Where documentFolder starts: the program folder, or the home folder when
    // the settings are kept per user.
    std::string firstDocumentFolder;
    // Why the settings folder cannot be used, told at start; empty when it can.
    std::string settingsFolderProblem;
    // Where records of unsaved text are kept for after a crash (no "/" at the
    // end); empty keeps none. The entry sets it, tests that need it too.
    std::string recoveryFolder;

    // In-memory settings; commands that change them write them back at once.
    EditorSettings editor;
    std::int32_t tagCase = 0;   // "LCase Tags"
    std::int32_t fileCase = 0;  // "LCase Files"
    std::string dictionary = "None";
    WindowGeometry storedGeometry;
    bool dictionaryLoading = false;

    // Platform services; tests plug in scripted ones before start-up.
    Prompter* prompter = nullptr;
    DesktopOpener* opener = nullptr;
    // Shows help topics; the help subsystem provides one unless a test plugged one in.
    HelpService* help = nullptr;
    // Checks that an editing control can be made; start-up ends without one.
    std::function<bool()> editorCheck;
    // Bytes of memory the machine has free, asked before each file is loaded;
    // unset: the system's own figure. Tests plug in a small machine.
    std::function<std::optional<std::uint64_t>()> availableMemory;

    // The running program's parts, set by start-up.
    QWidget* mainWindow = nullptr;
    DocumentManager* documents = nullptr;
    CommandTable* commands = nullptr;
    IdleStep* idle = nullptr;
    spell::SpellChecker* spell = nullptr;

    // Nested dialog loops now running; only LoopGuard changes it. While one
    // runs, main-window commands and close requests are not carried out.
    int nestedLoops = 0;
    bool inNestedLoop() const { return nestedLoops > 0; }

    void showHelpTopic(const std::string& topic) const {
        if (help) help->showTopic(topic);
    }

    // A copy of its own: every file in the one folder.
    void setProgramFolder(const std::string& folder);
    // The folders found by the folder rule; documents start in the home folder
    // when the settings are kept per user.
    void setFolders(const programfolders::Folders& folders, const std::string& homeFolder);

    // One-key writers of the settings file; each write reaches the disk at once.
    // A failed write leaves the value changed in memory only.
    void writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const;
    void writeSettingText(const std::string& group, const std::string& key, const std::string& text) const;
};
