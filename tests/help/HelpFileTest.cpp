// SPDX-License-Identifier: GPL-3.0-or-later
// The help file: an anchor for every topic asked for, links inside it that land, a copy beside the programs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace help {

namespace {

// A file that cannot be opened gives an empty string, not an error, so a caller that needs the
// page has to check for that.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Maps each anchor name to how often it occurs. The tag matches in either case, but names are kept
// as written, so "#Image" and "#image" would be different anchors. NAME must be the first
// attribute and its value quoted.
std::map<std::string, int> anchors(const std::string& page) {
    std::map<std::string, int> found;
    const std::regex name(R"re(<A\s+NAME\s*=\s*"([^"]*)")re", std::regex::icase);
    for (auto it = std::sregex_iterator(page.begin(), page.end(), name); it != std::sregex_iterator(); ++it)
        ++found[(*it)[1].str()];
    return found;
}

}  // namespace

TEST(HelpFile, EveryTopicHasExactlyOneAnchor) {
    // None of the headers included here defines HELP_FILE_SOURCE, so the build has to pass it in
    // as a quoted path.
    const std::string page = slurp(HELP_FILE_SOURCE);
    ASSERT_FALSE(page.empty());
    const std::map<std::string, int> found = anchors(page);
    for (const char* topic : {"TOP", "Contents", "contact", "FTPACC", "TagMenu", "toolbar", "dictionary", "Scintilla",
                              "stylelink", "FTPfiles", "bullet", "Image", "Table", "linktext", "frame"}) {
        const auto it = found.find(topic);
        EXPECT_TRUE(it != found.end() && it->second == 1) << "#" << topic;
    }
    for (const auto& [name, count] : found) EXPECT_EQ(count, 1) << "#" << name << " is named twice";
}

TEST(HelpFile, EveryLinkInsideTheFileLands) {
    const std::string page = slurp(HELP_FILE_SOURCE);
    const std::map<std::string, int> found = anchors(page);
    const std::regex link(R"re(HREF\s*=\s*"#([^"]*)")re", std::regex::icase);
    int links = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it, ++links)
        EXPECT_EQ(found.count((*it)[1].str()), 1u) << "#" << (*it)[1].str();
    // With no link matched, the loop above would check nothing and still pass, so at least one is
    // required.
    EXPECT_GT(links, 0);
}

TEST(HelpFile, InstalledBesideThePrograms) { EXPECT_EQ(slurp(HELP_FILE_INSTALLED), slurp(HELP_FILE_SOURCE)); }

}  // namespace help
