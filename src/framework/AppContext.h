// Program-wide state, created by the entry and handed to every subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/HelpService.h"
#include "framework/LoopGuard.h"
#include "framework/Settings.h"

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
    // Folders end with "/".
    std::string programFolder;
    std::string settingsFile;
    std::string documentFolder;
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

    void setProgramFolder(const std::string& folder);

    // One-key writers of the settings file; each write reaches the disk at once.
    // A failed write leaves the value changed in memory only.
    void writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const;
    void writeSettingText(const std::string& group, const std::string& key, const std::string& text) const;
};
