// SPDX-License-Identifier: GPL-3.0-or-later
// Remote folders as names, the texts shown for them, safe names and public addresses.
#include <gtest/gtest.h>

#include "ftp/FtpLink.h"
#include "ftp/PartialUploads.h"
#include "ftp/RemotePath.h"

namespace ftp {

// A folder is a list of names, the empty list being the root. Splitting drops empty steps and ".",
// so "//a/./b" gives a and b, and joining back writes no closing slash.
TEST(RemotePath, ServerPathsBecomeNamesAndBack) {
    EXPECT_EQ(splitServerPath("/"), RemoteFolder{});
    EXPECT_EQ(splitServerPath(""), RemoteFolder{});
    EXPECT_EQ(splitServerPath("/public_html/images/"), (RemoteFolder{"public_html", "images"}));
    EXPECT_EQ(splitServerPath("//a/./b"), (RemoteFolder{"a", "b"}));
    EXPECT_EQ(folderText({}), "/");
    EXPECT_EQ(folderText({"public_html", "images"}), "/public_html/images");
    EXPECT_EQ(locationText({"public_html"}, "images"), "/public_html/images");
    // In the root the slash must not be doubled.
    EXPECT_EQ(locationText({}, "a"), "/a");
    // A name holding a backslash stays one name.
    EXPECT_EQ(childFolder({"a"}, "b\\c"), (RemoteFolder{"a", "b\\c"}));
    // The end of a path is kept, as it tells more than the start: 27 characters lose their first
    // seven.
    EXPECT_EQ(lastCharacters("/public_html/images/gallery", 20), "_html/images/gallery");
    EXPECT_EQ(lastCharacters("/short", 20), "/short");
}

// A relative target starts from the folder holding the link, an absolute one from the root. Each
// ".." takes one name off the list.
TEST(RemotePath, LinkTargetsResolveAgainstTheLinksFolder) {
    // Two names deep, so the third ".." in "../../.." would climb above the root. That gives no
    // folder; it isn't held at the root.
    const RemoteFolder home{"home", "me"};
    const struct {
        const char* target;
        // An empty list is a valid answer, the root, while nullopt means the target names no
        // folder.
        std::optional<RemoteFolder> folder;
    } rows[] = {
        {"site", RemoteFolder{"home", "me", "site"}},
        {"site/", RemoteFolder{"home", "me", "site"}},
        {"./site//img", RemoteFolder{"home", "me", "site", "img"}},
        {"../you/site", RemoteFolder{"home", "you", "site"}},
        {"..", RemoteFolder{"home"}},
        {".", home},
        {"/var/www", RemoteFolder{"var", "www"}},
        {"/", RemoteFolder{}},
        {"../../..", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(resolveLinkTarget(home, row.target), row.folder) << row.target;
    // The explicit length is needed: built from the bare literal, the view would end at the NUL
    // and hold just "a".
    EXPECT_EQ(resolveLinkTarget(home, std::string_view("a\0b", 3)), std::nullopt) << "a NUL is no name";
    // A line end closes a command on an FTP control connection, so a name holding one can't be
    // sent whole.
    EXPECT_EQ(resolveLinkTarget(home, "x\r\ny"), std::nullopt);
    EXPECT_TRUE(isWithin(RemoteFolder{"home", "me", "site"}, home));
    EXPECT_TRUE(isWithin(home, home));
    EXPECT_FALSE(isWithin(RemoteFolder{"home"}, home));
    // Names are compared whole. As plain text "/home/meat" begins with "/home/me", yet it is a
    // different folder.
    EXPECT_FALSE(isWithin(RemoteFolder{"home", "meat"}, home));
}

// The local rule is the stricter one: in these rows a name fit for a local file is also fit for
// the server, but not the other way round.
TEST(RemotePath, NamesThatMayBecomePathSteps) {
    const struct {
        // A std::string, because one row holds a NUL and gives its length of five explicitly.
        std::string name;
        // False for names that are empty, "." or "..", or that hold a slash, a NUL or a line end.
        bool remote;
        // Also false for a backslash, which separates folders on Windows, for control characters
        // such as tab and 0x7f, and for 256 characters, where 255 still pass. UTF-8 bytes above
        // 0x7f are accepted.
        bool local;
    } rows[] = {
        {"index.htm", true, true},
        {"my page.htm", true, true},
        {"...", true, true},
        {"back\\slash", true, false},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a/b", false, false},
        {std::string("nul\0x", 5), false, false},
        {"line\r\nDELE x", false, false},
        {"tab\there", true, false},
        {"del\x7f", true, false},
        {"caf\xC3\xA9", true, true},
        {std::string(255, 'n'), true, true},
        {std::string(256, 'n'), true, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isAddressableRemoteName(row.name), row.remote) << row.name;
        EXPECT_EQ(isSafeLocalName(row.name), row.local) << row.name;
    }
}

TEST(RemotePath, PublicAddressIsThePathBelowTheStartFolder) {
    const RemoteFolder start{"public_html"};
    // The start folder's names are taken off the front, so public_html/img leaves img.
    EXPECT_EQ(publicAddress("http://example.org/", start, {"public_html", "img"}, "a.htm"),
              "http://example.org/img/a.htm");
    EXPECT_EQ(publicAddress("http://example.org/", start, start, "a.htm"), "http://example.org/a.htm");
    // The start folder may be the root: the whole path is below it.
    EXPECT_EQ(publicAddress("http://h/", {}, {"x"}, "a.htm"), "http://h/x/a.htm");
    // Outside the start folder: the path from the root.
    EXPECT_EQ(publicAddress("http://h/", start, {"other"}, "b.htm"), "http://h/other/b.htm");
    // Left unescaped, "#" would begin a fragment and "?" a query, cutting the file name short.
    EXPECT_EQ(publicAddress("http://h/", {}, {}, "my #1?.htm"), "http://h/my%20%231%3F.htm");
}

// A link without a scheme is taken as ftp, and a missing port comes from the scheme: 21, 990 or
// 22. A path after the host is accepted and dropped, and blanks around the link are trimmed, while
// blanks inside it are refused.
TEST(FtpLink, LinkForms) {
    const struct {
        const char* link;
        // Where this is false the remaining columns are fillers and aren't compared.
        bool ok;
        LinkScheme scheme;
        const char* host;
        // Ports run from 1 to 65535, hence the refused rows with 0 and 65536.
        int port;
    } rows[] = {
        {"ftp.example.org", true, LinkScheme::Ftp, "ftp.example.org", 21},
        {"ftp.example.org:2121", true, LinkScheme::Ftp, "ftp.example.org", 2121},
        {"ftp://ftp.example.org/", true, LinkScheme::Ftp, "ftp.example.org", 21},
        {"FTP://ftp.example.org:21/", true, LinkScheme::Ftp, "ftp.example.org", 21},
        {"ftp://127.0.0.1:2121", true, LinkScheme::Ftp, "127.0.0.1", 2121},
        {"ftp://host/some/path/", true, LinkScheme::Ftp, "host", 21},
        {" host ", true, LinkScheme::Ftp, "host", 21},
        {"ftps://secure.example.org/", true, LinkScheme::Ftps, "secure.example.org", 990},
        {"ftps://secure.example.org:2990", true, LinkScheme::Ftps, "secure.example.org", 2990},
        {"sftp://shell.example.org", true, LinkScheme::Sftp, "shell.example.org", 22},
        {"[::1]:2121", true, LinkScheme::Ftp, "::1", 2121},
        {"", false, LinkScheme::Ftp, "", 0},
        {"ftp://", false, LinkScheme::Ftp, "", 0},
        {"http://example.org/", false, LinkScheme::Ftp, "", 0},
        {"host:", false, LinkScheme::Ftp, "", 0},
        {"host:0", false, LinkScheme::Ftp, "", 0},
        {"host:65536", false, LinkScheme::Ftp, "", 0},
        {"host:21x", false, LinkScheme::Ftp, "", 0},
        {"user:pw@host", false, LinkScheme::Ftp, "", 0},
        {"ho st", false, LinkScheme::Ftp, "", 0},
        {"host/a b", false, LinkScheme::Ftp, "", 0},
        {"host\r\nUSER x", false, LinkScheme::Ftp, "", 0},
    };
    for (const auto& row : rows) {
        const auto got = parseLink(row.link);
        // ASSERT, since the lines below read through the optional.
        ASSERT_EQ(got.has_value(), row.ok) << row.link;
        if (!row.ok) continue;
        EXPECT_EQ(got->scheme, row.scheme) << row.link;
        EXPECT_EQ(got->host, row.host) << row.link;
        EXPECT_EQ(got->port, row.port) << row.link;
    }
    // The host is stored without brackets, so hostPort has to put them back.
    EXPECT_EQ(parseLink("[::1]:2121")->hostPort(), "[::1]:2121");
    // The port is written out even when it is the scheme's default.
    EXPECT_EQ(parseLink("ftps://h")->baseUrl(), "ftps://h:990");
}

TEST(PartialUploads, NamesAndRecordLines) {
    // Twelve hex digits are taken from the low end of the number, lowest first: f, e, d and so on
    // down to 4. The top 16 bits, 0123, don't reach the name.
    EXPECT_EQ(partialUploadName(0x0123456789abcdefULL), ".orvel-fedcba987654.part");
    for (const char* name : {".orvel-fedcba987654.part", ".orvel-000000000000.part"})
        EXPECT_TRUE(isPartialUploadName(name)) << name;
    // Each of these breaks the pattern in one way: capitals, eleven digits, thirteen digits, no
    // leading dot, a longer ending, and a "g" among the digits.
    for (const char* name : {".orvel-FEDCBA987654.part", ".orvel-fedcba98765.part", ".orvel-fedcba9876543.part",
                             "orvel-fedcba987654.part", ".orvel-fedcba987654.parts", ".orvel-fedcba98765g.part"})
        EXPECT_FALSE(isPartialUploadName(name)) << name;

    // Every field survives the line, tabs, line ends and percent signs included.
    const PartialUploads::Entry entry{
        4242, "me\t%@ftp://host:21", {"a\tb", "c\r\nd", "100%"}, ".orvel-000000000001.part"};
    const std::string line = partialUploadLine(entry);
    // One record must stay on one line, so line ends inside a folder name have to be escaped.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    PartialUploads::Entry back;
    ASSERT_TRUE(parsePartialUploadLine(line, back));
    EXPECT_EQ(back.process, entry.process);
    EXPECT_EQ(back.server, entry.server);
    // Compared as a list, so a tab or line end inside a name may not split it in two.
    EXPECT_EQ(back.folder, entry.folder);
    EXPECT_EQ(back.name, entry.name);
    // In turn: an empty line, a process that isn't a number, a missing fourth field, and a name
    // that doesn't have the form of a partial upload.
    for (const char* bad : {"", "x\tserver\t/a\t.orvel-000000000001.part", "1\tserver\t/a", "1\tserver\t/a\tnotours"})
        EXPECT_FALSE(parsePartialUploadLine(bad, back)) << bad;
}

}  // namespace ftp
