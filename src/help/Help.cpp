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
    return common::qttext::fromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

}  // namespace

// A configured address is returned untouched. Otherwise the folder and the file name are joined as
// they stand, so programFolder has to end with "/".
std::string aboutAddress(const std::string& programFolder, const std::string& configured) {
    if (!configured.empty()) return configured;
    // The folder is escaped, so a "#" or blank in it stays part of the path.
    const QUrl helpFile = QUrl::fromLocalFile(common::qttext::toFileName(programFolder + helpFileName));
    return common::qttext::toBytes(helpFile.toString(QUrl::FullyEncoded)) + topics::contact;
}

void writeHelpSettings(const framework::Settings& settings) {
    recordHelpFile(settings.settingsFolder, helpFileName, viewerTitle, programName());
}

// The launcher copies the folders but keeps only the prompter's address, so the prompter has to
// outlive it.
std::unique_ptr<HelpLauncher> makeLauncher(const framework::Settings& settings, framework::Prompter& prompter) {
    return std::make_unique<HelpLauncher>(settings.programFolder, settings.settingsFolder, programName(), &prompter);
}

// The handlers put into the table hold references to help, loops, settings and opener, so these
// must live as long as the commands can be run.
void registerHelpCommands(framework::CommandTable& table, framework::HelpService& help, framework::ModalLoops& loops,
                          const framework::Settings& settings, framework::DesktopOpener& opener) {
    const struct {
        int id;
        const char* topic;
    } menu[] = {
        {framework::cmd::HelpContentsTopic, topics::contents}, {framework::cmd::HelpFtp, topics::ftpAccounts},
        {framework::cmd::HelpHtml, topics::tagMenu},           {framework::cmd::HelpToolbar, topics::toolbar},
        {framework::cmd::HelpDictionary, topics::dictionary},  {framework::cmd::HelpScintilla, topics::scintilla},
    };
    for (const auto& entry : menu) {
        // The handler captures its own copy of the topic; a reference to entry would dangle once
        // this function returns and the local menu is gone.
        const std::string topic = entry.topic;
        table.add(entry.id, framework::Needs::Nothing, [&help, topic](int) { help.showTopic(topic); });
    }
    table.add(framework::cmd::About, framework::Needs::Nothing, [&loops, &settings, &opener](int) {
        // The guard lives until showAboutBox returns, which happens only when the box closes, so
        // it spans the whole modal loop.
        framework::LoopGuard guard(loops);
        showAboutBox(loops.mainWindow(), "Drumlo", "HTML Editor and FTP", "V3.0",
                     aboutAddress(settings.dataFolder, makerAddress), &opener);
    });
}

void releaseHelpViewer(const framework::Settings& settings, framework::Prompter& prompter, HelpLauncher* launcher) {
    // A launcher made on the spot serves as well as the one that showed the help, because
    // release() finds the viewer through the HANDLE in "Pathlet.ini" and not through anything the
    // launcher remembers.
    if (launcher) {
        launcher->release();
        return;
    }
    makeLauncher(settings, prompter)->release();
}

std::function<void()> helpButton(framework::HelpService& help, std::string topic) {
    // The topic is moved into the callback, but help is held by reference and must outlive the box
    // that has the button.
    return [&help, topic = std::move(topic)] { help.showTopic(topic); };
}

}  // namespace help
