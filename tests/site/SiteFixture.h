// SPDX-License-Identifier: GPL-3.0-or-later
// Small site folders for the site check's tests, and the report as the lines a window lists.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "site/SiteReport.h"
#include "support/TestSupport.h"

namespace site::sitetest {

// A site folder made of files written by the test; removed with the object.
class SiteFolderFixture {
public:
    SiteFolderFixture();
    // The folder, without a trailing "/".
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Writes a file, making its folders.
    void write(const std::string& relative, const std::string& bytes) const;
    void folder(const std::string& relative) const;
    void symlink(const std::string& relative, const std::string& target) const;
    // Every file's path and bytes, to show that a check changed nothing.
    std::vector<std::pair<std::string, std::string>> snapshot() const;

private:
    testsupport::TempFolder temp_;
    std::string root_;
};

// An HTML 4 page that libtidy finds nothing wrong with, around `body`.
std::string page(const std::string& body, const std::string& title = "Page");

std::vector<std::string> lines(const std::vector<site::SiteProblem>& problems);

}  // namespace site::sitetest
