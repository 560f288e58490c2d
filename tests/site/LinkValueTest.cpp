// SPDX-License-Identifier: GPL-3.0-or-later
// How link values are split and resolved against the site folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "site/LinkValue.h"
#include "site/PageMarkup.h"

namespace site {

namespace {

using Kind = LinkValue::Kind;

struct ValueRow {
    const char* what;
    std::string value;
    Kind kind;
    std::string path;
    // Tells "#" from an empty value: both give SamePage and an empty fragment, but only the first
    // has a fragment at all.
    bool hasFragment;
    std::string fragment;
};

}  // namespace

// The fragment is cut off at "#" and the query at "?", so "list.htm?page=2#end" leaves "list.htm"
// and "end". Escapes are decoded in the path but kept in the fragment. A colon makes a scheme when
// letters alone stand before it, as in "mailto:", but not after a slash or in "1:2.htm". Remote
// values leave path and fragment empty.
TEST(LinkValue, SplitsValuesAsABrowserReadsThem) {
    const ValueRow rows[] = {
        {"a page", "page.htm", Kind::Local, "page.htm", false, ""},
        {"a page and a target", "faq.htm#Intro", Kind::Local, "faq.htm", true, "Intro"},
        {"a target of this page", "#Top", Kind::SamePage, "", true, "Top"},
        {"an empty value is this page", "", Kind::SamePage, "", false, ""},
        {"a lone hash", "#", Kind::SamePage, "", true, ""},
        {"a query is dropped", "list.htm?page=2#end", Kind::Local, "list.htm", true, "end"},
        {"a query alone is this page", "?sort=up", Kind::SamePage, "", false, ""},
        {"blanks around the value", "  \tpics/a.gif \r\n", Kind::Local, "pics/a.gif", false, ""},
        {"percent escapes are decoded", "my%20page.htm", Kind::Local, "my page.htm", false, ""},
        {"a broken escape stays", "100%.htm%2", Kind::Local, "100%.htm%2", false, ""},
        {"the fragment keeps its escapes", "a.htm#caf%C3%A9", Kind::Local, "a.htm", true, "caf%C3%A9"},
        {"http", "http://example.org/x.htm", Kind::Remote, "", false, ""},
        {"upper-case scheme", "HTTPS://EXAMPLE.ORG", Kind::Remote, "", false, ""},
        {"mail", "mailto:me@example.org", Kind::Remote, "", false, ""},
        {"script", "javascript:void(0)", Kind::Remote, "", false, ""},
        {"a file address is not the site", "file:///home/me/a.htm", Kind::Remote, "", false, ""},
        {"another server without a scheme", "//cdn.example.org/a.js", Kind::Remote, "", false, ""},
        {"a colon after a slash is a path", "dir/a:b.htm", Kind::Local, "dir/a:b.htm", false, ""},
        {"a colon after a digit-first name is a path", "1:2.htm", Kind::Local, "1:2.htm", false, ""},
    };
    for (const ValueRow& r : rows) {
        const LinkValue v = parseLinkValue(r.value);
        EXPECT_EQ(v.kind, r.kind) << r.what;
        EXPECT_EQ(v.path, r.path) << r.what;
        EXPECT_EQ(v.hasFragment, r.hasFragment) << r.what;
        EXPECT_EQ(v.fragment, r.fragment) << r.what;
    }
}

// A leading slash starts from the site folder instead of the page's. Climbing is judged step by
// step: from the site folder "../site/a.htm" has already left it at "..", so coming back in does
// not help.
TEST(LinkValue, ResolvesFromThePageFolderAndNeverAboveTheSite) {
    struct Row {
        const char* what;
        std::string pageFolder;
        std::string value;
        // An empty path and nullopt mean different things: the first is the site folder itself,
        // the second a place above it.
        std::optional<std::string> path;
    };
    const Row rows[] = {
        {"beside the page", "", "a.htm", "a.htm"},
        {"below a page in a folder", "docs", "pics/a.gif", "docs/pics/a.gif"},
        {"up one folder", "docs/old", "../a.htm", "docs/a.htm"},
        {"dots and doubled slashes", "docs", ".//pics/./a.gif", "docs/pics/a.gif"},
        {"from the site folder", "docs/old", "/pics/a.gif", "pics/a.gif"},
        {"a folder", "docs", "news/", "docs/news"},
        {"the site folder itself", "docs", "../", ""},
        {"above the site", "", "../other/a.htm", std::nullopt},
        {"above the site from a folder", "docs", "../../a.htm", std::nullopt},
        {"above the site from the root", "docs", "/../a.htm", std::nullopt},
        {"back inside after climbing is still above", "", "../site/a.htm", std::nullopt},
    };
    for (const Row& r : rows) {
        const LinkValue v = parseLinkValue(r.value);
        // The kind is settled first, since each row here is about resolving a path within the
        // site.
        ASSERT_EQ(v.kind, Kind::Local) << r.what;
        EXPECT_EQ(resolveLinkPath(r.pageFolder, v), r.path) << r.what;
    }
    // Resolving "news/" gives "docs/news" without its slash, so this flag is what still tells that
    // the value was written as a folder.
    EXPECT_TRUE(parseLinkValue("news/").endsInSlash);
    EXPECT_FALSE(parseLinkValue("news").endsInSlash);
}

TEST(LinkValue, PageNamesAndLines) {
    EXPECT_TRUE(isPageName("a.htm"));
    EXPECT_TRUE(isPageName("docs/B.HTML"));
    EXPECT_TRUE(isPageName("x.HtM"));
    // A name needs something before the extension, and just the last extension counts, so
    // "a.htm.bak" is no page.
    EXPECT_FALSE(isPageName(".htm"));
    EXPECT_FALSE(isPageName("a.htm.bak"));
    EXPECT_FALSE(isPageName("a.shtml2"));

    // "\r\n", "\r" and "\n" each end one line, as for libtidy and the editor.
    const std::string text = "one\r\ntwo\rthree\nfour";
    // Offsets: "one" 0 to 2, "\r\n" 3 and 4, "two" from 5, "three" from 9, "four" from 15.
    EXPECT_EQ(lineAt(text, 0), 1);
    EXPECT_EQ(lineAt(text, 4), 1);  // between "\r" and "\n"
    EXPECT_EQ(lineAt(text, 5), 2);
    EXPECT_EQ(lineAt(text, 9), 3);
    EXPECT_EQ(lineAt(text, 15), 4);
    // An offset past the end gives the last line.
    EXPECT_EQ(lineAt(text, 1000), 4);
}

}  // namespace site
