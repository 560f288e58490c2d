// SPDX-License-Identifier: GPL-3.0-or-later
// Settings writers and folder set-up of the program context.
#include "framework/AppContext.h"

#include "common/IniFile.h"
#include "common/ProgramFolders.h"
#include "framework/SettingsKeys.h"

// Derives the program's folder and file paths and passes single settings on to the ini writer.
// setProgramFolder() is the one-folder case of setFolders(), which has to run before either writer
// because it fills in settingsFile.
void AppContext::setProgramFolder(const std::string& folder) {
    programfolders::Folders f;
    f.program = folder;
    if (f.program.empty() || f.program.back() != '/') f.program += '/';
    f.settings = f.data = f.program;
    setFolders(f, {});
}

void AppContext::setFolders(const programfolders::Folders& f, const std::string& homeFolder) {
    programFolder = f.program;
    settingsFolder = f.settings;
    dataFolder = f.data;
    settingsFile = settingsFolder + settingskeys::fileName;
    // Without a known home folder, even a per-user copy starts its documents in the program
    // folder.
    firstDocumentFolder = f.perUser && !homeFolder.empty() ? homeFolder : programFolder;
    if (firstDocumentFolder.back() != '/') firstDocumentFolder += '/';
    documentFolder = firstDocumentFolder;
}

// Const because only the file changes; the caller updates the value in memory.
void AppContext::writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const {
    ini::writeIniNumber(settingsFile, group, key, value);
}

void AppContext::writeSettingText(const std::string& group, const std::string& key, const std::string& text) const {
    ini::writeIniText(settingsFile, group, key, text);
}
