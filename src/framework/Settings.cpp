// SPDX-License-Identifier: GPL-3.0-or-later
// The folders of the program, the one-key settings writers and colour values in their HTML form.
#include "framework/Settings.h"

#include <cstdio>

#include "common/IniFile.h"
#include "common/ProgramFolders.h"
#include "framework/SettingsKeys.h"

namespace framework {

// A copy kept in one folder, where the program, settings and data folders are the same. The test
// for empty comes before back(), which needs at least one character, so an empty argument becomes
// "/". Passing an empty home folder makes setFolders start documents in the program folder.
void Settings::setProgramFolder(const std::string& folder) {
    common::programfolders::Folders f;
    f.program = folder;
    if (f.program.empty() || f.program.back() != '/') f.program += '/';
    f.settings = f.data = f.program;
    setFolders(f, {});
}

void Settings::setFolders(const common::programfolders::Folders& f, const std::string& homeFolder) {
    programFolder = f.program;
    settingsFolder = f.settings;
    dataFolder = f.data;
    settingsFile = settingsFolder + settingskeys::fileName;
    // The home folder may come without a final "/", so one is added below. With no home folder to
    // use, f.program must not be empty, because back() is called on it.
    firstDocumentFolder = f.perUser && !homeFolder.empty() ? homeFolder : programFolder;
    if (firstDocumentFolder.back() != '/') firstDocumentFolder += '/';
    documentFolder = firstDocumentFolder;
}

void Settings::writeSettingNumber(const std::string& group, const std::string& key, std::int32_t value) const {
    common::ini::writeIniNumber(settingsFile, group, key, value);
}

void Settings::writeSettingText(const std::string& group, const std::string& key, const std::string& text) const {
    common::ini::writeIniText(settingsFile, group, key, text);
}

// Blue sits in the highest byte of a stored colour, so the bytes come out in reverse order:
// 15658751 is hex EEEEFF and gives "FFEEEE". Each part is masked to 0 to 255, so six digits and
// the closing null fit in buf.
std::string colour::toHtmlHex(Colour c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", red(c), green(c), blue(c));
    return buf;
}

}  // namespace framework
