// Settings writers and folder set-up of the program context.
#include "app/AppContext.h"

#include "IniFile.h"

// Gives the folder its closing slash before the settings path is built from it: "/opt/x" becomes
// "/opt/x/", and an empty name becomes "/". The document folder is reset to the same place.
void AppContext::setProgramFolder(const std::string& folder) {
    programFolder = folder;
    if (programFolder.empty() || programFolder.back() != '/') programFolder += '/';
    settingsFile = programFolder + settings::fileName;
    documentFolder = programFolder;
}

void AppContext::writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const {
    ini::writeIniNumber(settingsFile, group, key, value);
}

void AppContext::writeSettingText(const std::string& group, const std::string& key, const std::string& text) const {
    ini::writeIniText(settingsFile, group, key, text);
}
