// Program-wide state, created by the entry and handed to every subsystem.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/Settings.h"
#include "documents/DocumentList.h"
#include "documents/RecentFiles.h"

class CommandTable;
class DesktopOpener;
class DocumentManager;
class IdleStep;
class MainWindow;
class Prompter;

struct AppContext {
    // Folders end with "/".
    std::string programFolder;
    std::string settingsFile;
    std::string documentFolder;

    // In-memory settings; commands that change them write them back at once.
    EditorSettings editor;
    std::int32_t tagCase = 0;
    std::int32_t fileCase = 0;
    std::string dictionary = "None";
    WindowGeometry storedGeometry;
    RecentFiles recent;

    DocumentList documents;
    bool dictionaryLoading = false;

    // Platform services; tests plug in scripted ones.
    Prompter* prompter = nullptr;
    DesktopOpener* opener = nullptr;
    // Checks that an editing control can be made; start-up ends without one.
    std::function<bool()> editorCheck;

    // The running program's parts, set by start-up.
    MainWindow* mainWindow = nullptr;
    DocumentManager* documentManager = nullptr;
    CommandTable* commands = nullptr;
    IdleStep* idle = nullptr;

    // While a dialog runs its own loop, main-window commands are dropped.
    int commandBlockers = 0;

    // Shows a help topic ("#Contents", "#TagMenu", ...); set up by the help subsystem.
    std::function<void(const std::string& topic)> helpHandler;
    void showHelpTopic(const std::string& topic) const {
        if (helpHandler) helpHandler(topic);
    }

    void setProgramFolder(const std::string& folder);

    // One-key writers of the settings file; each write reaches the disk at once.
    // A failed write leaves the value changed in memory only.
    void writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const;
    void writeSettingText(const std::string& group, const std::string& key, const std::string& text) const;
};
