// Help subsystem entry points: "Pathlet.ini" at start and end, the Help menu, the help handler.
#include "help/Help.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "HelpConfig.h"
#include "app/AppContext.h"
#include "app/CommandTable.h"
#include "app/MainWindow.h"
#include "help/AboutBox.h"
#include "help/HelpExchange.h"
#include "help/HelpLauncher.h"

namespace help {

namespace {

// The editor's own program file name, without its folder.
std::string programName() {
    return QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()).toStdString();
}

// ctx.helpHandler: a named type, so that launcherOf can find the launcher in it.
struct HelpRequest {
    std::shared_ptr<HelpLauncher> launcher;
    void operator()(const std::string& topic) const { launcher->showTopic(topic); }
};

}  // namespace

void writeHelpSettings(AppContext& ctx) { recordHelpFile(ctx.programFolder, helpFileName, viewerTitle, programName()); }

void installHelp(AppContext& ctx, CommandTable& table) {
    // A handler plugged in before start-up (a test's recorder) stays, as a plugged-in prompter does.
    if (!ctx.helpHandler || launcherOf(ctx))
        ctx.helpHandler = HelpRequest{std::make_shared<HelpLauncher>(ctx.programFolder, programName(), ctx.prompter)};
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
        ++ctx.commandBlockers;
        showAboutBox(ctx.mainWindow, "Drumlo", "HTML Editor and FTP", "V3.0", makerAddress, ctx.opener);
        --ctx.commandBlockers;
    });
}

void releaseHelpViewer(AppContext& ctx) {
    if (HelpLauncher* launcher = launcherOf(ctx)) {
        launcher->release();
        return;
    }
    HelpLauncher(ctx.programFolder, programName(), ctx.prompter).release();
}

HelpLauncher* launcherOf(const AppContext& ctx) {
    const auto* request = ctx.helpHandler.target<HelpRequest>();
    return request ? request->launcher.get() : nullptr;
}

std::function<void()> helpButton(const AppContext& ctx, std::string topic) {
    return [&ctx, topic = std::move(topic)] { ctx.showHelpTopic(topic); };
}

std::function<void()> tagMenuHelp(const AppContext& ctx) { return helpButton(ctx, topics::tagMenu); }

std::function<void()> dictionaryHelp(const AppContext& ctx) { return helpButton(ctx, topics::dictionary); }

}  // namespace help
