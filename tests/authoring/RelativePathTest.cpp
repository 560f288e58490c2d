// SPDX-License-Identifier: GPL-3.0-or-later
// Relative paths from a document's folder to a chosen file.
#include <gtest/gtest.h>

#include "authoring/RelativePath.h"

namespace authoring {

TEST(RelativePath, ClimbsToTheSharedFolder) {
    const struct {
        const char* document;
        const char* chosen;
        const char* expected;
    } rows[] = {
        {"/site/pages/a.htm", "/site/images/b.gif", "../images/b.gif"},
        {"/site/a.htm", "/site/b.gif", "b.gif"},
        {"/site/a.htm", "/site/img/b.gif", "img/b.gif"},
        {"/site/pages/a.htm", "/site/b.gif", "../b.gif"},
        {"/site/pages/a.htm", "/site/pages2/x.gif", "../pages2/x.gif"},
        // A folder whose name only begins like the document's is still climbed into.
        {"/site/pages2/a.htm", "/site/pages/x.gif", "../pages/x.gif"},
        {"/a/b/c/d.htm", "/a/x/y/z.gif", "../../x/y/z.gif"},
        // Only the root is shared.
        {"/home/u/site/a.htm", "/tmp/x.gif", "../../../tmp/x.gif"},
        {"/a.htm", "/img/b.gif", "img/b.gif"},
        // Letter case tells folders apart.
        {"/Site/A.htm", "/site/Img/B.GIF", "../site/Img/B.GIF"},
        {"/w/Site/a.htm", "/w/site/b.gif", "../site/b.gif"},
        {"/w/site/a.htm", "/w/site/Img/B.GIF", "Img/B.GIF"},
        // Paths that give no relative form come back as they are.
        {"/site/a.htm", "", ""},
        {"/site/a.htm", "img/b.gif", "img/b.gif"},
        {"a.htm", "/site/b.gif", "/site/b.gif"},
        {"", "/site/b.gif", "/site/b.gif"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(authoring::relativePath(r.document, r.chosen), r.expected) << r.document << " -> " << r.chosen;
}

}  // namespace authoring
