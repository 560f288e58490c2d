// Settings writers and folder set-up of the program context.
#include "framework/AppContext.h"

#include "common/IniFile.h"
#include "framework/SettingsKeys.h"

void AppContext::setProgramFolder(const std::string& folder) {
    programFolder = folder;
    if (programFolder.empty() || programFolder.back() != '/') programFolder += '/';
    settingsFile = programFolder + settingskeys::fileName;
    documentFolder = programFolder;
}

void AppContext::writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const {
    ini::writeIniNumber(settingsFile, group, key, value);
}

void AppContext::writeSettingText(const std::string& group, const std::string& key, const std::string& text) const {
    ini::writeIniText(settingsFile, group, key, text);
}
