// SPDX-License-Identifier: GPL-3.0-or-later
// Help subsystem entry points: "Pathlet.ini" at start and end, the Help menu, the help handler.
#include "help/Help.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include "HelpConfig.h"
#include "common/QtText.h"
#include "framework/CommandTable.h"
#include "framework/HelpService.h"
#include "framework/LoopGuard.h"
#include "framework/ModalLoops.h"
#include "framework/Settings.h"
#include "help/AboutBox.h"
#include "help/HelpExchange.h"
#include "help/HelpLauncher.h"

namespace help {

namespace {

// The editor's own program file name, without its folder.
std::string programName() {
    return qttext::fromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

}  // namespace

std::string aboutAddress(const std::string& programFolder, const std::string& configured) {
    if (!configured.empty()) return configured;
    // The folder is escaped, so a "#" or blank in it stays part of the path.
    const QUrl helpFile = QUrl::fromLocalFile(qttext::toFileName(programFolder + helpFileName));
    return qttext::toBytes(helpFile.toString(QUrl::FullyEncoded)) + topics::contact;
}

void writeHelpSettings(const Settings& settings) {
    recordHelpFile(settings.settingsFolder, helpFileName, viewerTitle, programName());
}

std::unique_ptr<HelpLauncher> makeLauncher(const Settings& settings, Prompter& prompter) {
    return std::make_unique<HelpLauncher>(settings.programFolder, settings.settingsFolder, programName(), &prompter);
}

void registerHelpCommands(CommandTable& table, HelpService& help, ModalLoops& loops, const Settings& settings,
                          DesktopOpener& opener) {
    const struct {
        int id;
        const char* topic;
    } menu[] = {
        {cmd::HelpContentsTopic, topics::contents}, {cmd::HelpFtp, topics::ftpAccounts},
        {cmd::HelpHtml, topics::tagMenu},           {cmd::HelpToolbar, topics::toolbar},
        {cmd::HelpDictionary, topics::dictionary},  {cmd::HelpScintilla, topics::scintilla},
    };
    for (const auto& entry : menu) {
        const std::string topic = entry.topic;
        table.add(entry.id, Needs::Nothing, [&help, topic](int) { help.showTopic(topic); });
    }
    table.add(cmd::About, Needs::Nothing, [&loops, &settings, &opener](int) {
        LoopGuard guard(loops);
        showAboutBox(loops.mainWindow(), "Drumlo", "HTML Editor and FTP", "V3.0",
                     aboutAddress(settings.dataFolder, makerAddress), &opener);
    });
}

void releaseHelpViewer(const Settings& settings, Prompter& prompter, HelpLauncher* launcher) {
    if (launcher) {
        launcher->release();
        return;
    }
    makeLauncher(settings, prompter)->release();
}

std::function<void()> helpButton(HelpService& help, std::string topic) {
    return [&help, topic = std::move(topic)] { help.showTopic(topic); };
}

}  // namespace help
