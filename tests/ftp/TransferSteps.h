// SPDX-License-Identifier: GPL-3.0-or-later
// Steps shared by the transfer window tests over FTP and over SFTP.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FtpTestServers.h"
#include "ScriptedTransferUi.h"
#include "ftp/FtpTexts.h"

namespace ftp::ftptest {

// "level:name" for every tree item, in order.
inline std::vector<std::string> shape(const ftp::TransferController& c) {
    std::vector<std::string> out;
    for (const auto& item : c.tree()) out.push_back(std::to_string(item.level) + ":" + item.entry.name);
    return out;
}

inline int find(const ftp::TransferController& c, const std::string& name) {
    for (std::size_t i = 0; i < c.tree().size(); ++i)
        if (c.tree()[i].entry.name == name) return static_cast<int>(i);
    ADD_FAILURE() << name << " is not in the tree";
    return -1;
}

// The paths of an item and of everything below it, in tree order, as the window shows them.
inline std::vector<std::string> subtreePaths(const ftp::TransferController& c, const std::string& name) {
    std::vector<std::string> out;
    const int at = find(c, name);
    for (std::size_t i = static_cast<std::size_t>(at); at >= 0 && i < c.tree().size(); ++i) {
        if (i > static_cast<std::size_t>(at) && c.tree()[i].level <= c.tree()[at].level) break;
        out.push_back(ftp::locationText(c.tree()[i].entry.folder, c.tree()[i].entry.name));
    }
    return out;
}

// The files of the aborted download: a big a.bin and a small b.txt on the
// server, an old a.bin in the local folder.
inline void writeAbortFiles(const std::string& root, const std::string& local) {
    writeFile(root + "/a.bin", "");
    std::filesystem::resize_file(root + "/a.bin", 256u << 20);
    writeFile(root + "/b.txt", "b");
    writeFile(local + "/a.bin", "old local");
}

// Downloads both, replacing the old local a.bin, and closes the progress
// window once a.bin moves: the old local a.bin stays whole, b.txt is not
// tried, and the failure is reported; a.bin is no longer checked but marked.
inline void expectAbortKeepsTheLocalFile(ftp::TransferController& c, ScriptedTransferUi& ui, const std::string& local) {
    c.setChecked(static_cast<std::size_t>(find(c, "a.bin")), true);
    c.setChecked(static_cast<std::size_t>(find(c, "b.txt")), true);
    ui.folder = local;
    ui.closeWhenMoving = true;
    ui.shown.clear();
    ui.replies = {ftp::Reply::Yes, ftp::Reply::Ok};
    c.download();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text, ftp::texts::replaceLocalFileQuestion(local + "/a.bin"));
    EXPECT_EQ(ui.shown[1].text, ftp::texts::someNotDownloaded);
    EXPECT_EQ(readFile(local + "/a.bin"), "old local");
    EXPECT_EQ(listFolder(local), std::vector<std::string>{"a.bin"}) << "b.txt is not tried after an abort";
    EXPECT_TRUE(c.tree()[find(c, "b.txt")].checked);
    const ftp::TreeItem& aborted = c.tree()[find(c, "a.bin")];
    EXPECT_FALSE(aborted.checked);
    EXPECT_TRUE(aborted.failed);
}

}  // namespace ftp::ftptest
