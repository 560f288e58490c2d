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
#include "framework/AppContext.h"
#include "framework/CommandTable.h"
#include "framework/LoopGuard.h"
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

void writeHelpSettings(AppContext& ctx) {
    recordHelpFile(ctx.settingsFolder, helpFileName, viewerTitle, programName());
}

std::unique_ptr<HelpLauncher> makeLauncher(const AppContext& ctx) {
    return std::make_unique<HelpLauncher>(ctx.programFolder, ctx.settingsFolder, programName(), ctx.prompter);
}

void registerHelpCommands(AppContext& ctx, CommandTable& table) {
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
        table.add(entry.id, Needs::Nothing, [&ctx, topic](int) { ctx.showHelpTopic(topic); });
    }
    table.add(cmd::About, Needs::Nothing, [&ctx](int) {
        LoopGuard guard(ctx);
        showAboutBox(ctx.mainWindow, "Drumlo", "HTML Editor and FTP", "V3.0",
                     aboutAddress(ctx.dataFolder, makerAddress), ctx.opener);
    });
}

void releaseHelpViewer(const AppContext& ctx, HelpLauncher* launcher) {
    if (launcher) {
        launcher->release();
        return;
    }
    makeLauncher(ctx)->release();
}

std::function<void()> helpButton(const AppContext& ctx, std::string topic) {
    return [&ctx, topic = std::move(topic)] { ctx.showHelpTopic(topic); };
}

}  // namespace help
