// Reads and writes of "Pathlet.ini" done by the editor, each in one open-change-close pass.
#include "help/HelpExchange.h"

#include "common/PathletIni.h"
#include "common/PathParts.h"

namespace help {

using namespace pathletini;

bool recordHelpFile(const std::string& folder, const std::string& helpFile, const std::string& title,
                    const std::string& programName) {
    const std::string path = folder + fileName;
    PathletIni ini = PathletIni::read(path);
    if (!ini.set({{helpFileKey, paths::filePart(helpFile)}, {titleKey, title.empty() ? programName : title}}))
        return false;
    return ini.close(path);
}

RequestFound recordRequest(const std::string& folder, const std::string& topic, const std::string& programName) {
    const std::string path = folder + fileName;
    PathletIni ini = PathletIni::read(path);
    ini.set({{lastHelpKey, topic}, {lastTimeKey, requestMark}});
    RequestFound found;
    found.title = ini.text(titleKey, programName);
    found.handle = parseHandle(ini.text(handleKey, "0"));
    ini.close(path);
    return found;
}

std::uint32_t recordQuit(const std::string& folder) {
    const std::string path = folder + fileName;
    PathletIni ini = PathletIni::read(path);
    const std::uint32_t handle = parseHandle(ini.text(handleKey, "0"));
    ini.set({{lastTimeKey, quitMark}});
    ini.close(path);
    return handle;
}

}  // namespace help
