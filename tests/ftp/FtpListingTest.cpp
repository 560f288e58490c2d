// SPDX-License-Identifier: GPL-3.0-or-later
// Listing lines of the three forms, hostile and broken lines among them.
#include <gtest/gtest.h>

#include <string>

#include "ftp/FtpListing.h"

namespace ftp {

namespace {
// Runs the listing parsers over tables of sample lines and compares each result with the entry
// expected, field by field. A row gives a label, the raw line and the expected values; where no
// entry may come out, those values stay zero or empty and are not compared. The same row type
// serves parseListLine and parseMlsdLine through the shared check function. The remaining tests
// feed whole listings to ListingParser in pieces, push it past its limits, and ask
// featuresOfferMlsd about a server's feature reply.
struct Row {
    const char* what;
    const char* line;
    bool entry;
    const char* name;
    std::int32_t kind;
    std::uint64_t size;
    bool link;
    const char* target;
};

// A failed ASSERT returns from this helper only, so the loop in the calling test goes on to the
// next row. It also protects the dereferences below: past it and the early return, got is known to
// hold an entry.
void check(const Row& row, const std::optional<RemoteEntry>& got) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(got.has_value(), row.entry);
    if (!row.entry) return;
    EXPECT_EQ(got->name, row.name);
    EXPECT_EQ(got->kind, row.kind);
    EXPECT_EQ(got->size, row.size);
    EXPECT_EQ(got->link, row.link);
    EXPECT_EQ(got->linkTarget, row.target);
}
}  // namespace

TEST(FtpListing, UnixAndDosLines) {
    // A link is split at its arrow, so "www -> public_html" gives the name "www" and the target
    // "public_html" and still counts as remoteFile, with link set. Blanks in a name survive, even
    // doubled or trailing ones. The size 5000000000 lies above 4294967295, so a 32-bit count
    // anywhere on the way would show.
    const Row rows[] = {
        {"plain file", "-rw-r--r--   1 alice staff     1234 Jan  5 12:34 index.htm", true, "index.htm", remoteFile,
         1234, false, ""},
        {"folder with a year", "drwxr-xr-x   2 alice staff     4096 Mar 14  2019 images", true, "images", remoteFolder,
         4096, false, ""},
        {"blanks inside and at the end of a name", "-rw-r--r-- 1 1000 1000 7 Dec 31 23:59 my  page .htm ", true,
         "my  page .htm ", remoteFile, 7, false, ""},
        {"no group column", "-rw-r--r-- 1 alice 99 Feb 1 2020 a.txt", true, "a.txt", remoteFile, 99, false, ""},
        {"size above 4 GB", "-rw-r--r-- 1 a b 5000000000 Jan 1 00:00 big.iso", true, "big.iso", remoteFile,
         5000000000ULL, false, ""},
        {"symbolic link", "lrwxrwxrwx 1 a b 11 Jan 1 00:00 www -> public_html", true, "www", remoteFile, 11, true,
         "public_html"},
        {"link whose name has blanks", "lrwxrwxrwx 1 a b 3 Jan 1 00:00 my link -> my target", true, "my link",
         remoteFile, 3, true, "my target"},
        {"mode with an ACL mark", "-rw-r--r--+ 1 a b 10 Jan 1 00:00 acl.txt", true, "acl.txt", remoteFile, 10, false,
         ""},
        {"dot", "drwxr-xr-x 2 a b 4096 Jan 1 00:00 .", false, "", 0, 0, false, ""},
        {"dot dot", "drwxr-xr-x 2 a b 4096 Jan 1 00:00 ..", false, "", 0, 0, false, ""},
        {"a name made of dots is kept", "-rw-r--r-- 1 a b 1 Jan 1 00:00 ...", true, "...", remoteFile, 1, false, ""},
        {"hostile name kept as listed", "-rw-r--r-- 1 a b 1 Jan 1 00:00 ../x", true, "../x", remoteFile, 1, false, ""},
        {"total line", "total 48", false, "", 0, 0, false, ""},
        {"device", "crw-rw-rw- 1 root root 1, 3 Jan 1 00:00 null", false, "", 0, 0, false, ""},
        {"garbage", "\x01\x02 hello \xff", false, "", 0, 0, false, ""},
        {"no name", "-rw-r--r-- 1 a b 1 Jan 1 00:00", false, "", 0, 0, false, ""},
        {"empty", "", false, "", 0, 0, false, ""},
        {"DOS folder", "01-31-20  09:05PM       <DIR>          my folder", true, "my folder", remoteFolder, 0, false,
         ""},
        {"DOS file, four-digit year", "02-01-2021  10:15AM              1234 read me.txt", true, "read me.txt",
         remoteFile, 1234, false, ""},
        {"DOS file above 4 GB", "02-01-2021  10:15AM       5000000000 big.bin", true, "big.bin", remoteFile,
         5000000000ULL, false, ""},
        {"DOS dot dot", "01-31-20  09:05PM       <DIR>          ..", false, "", 0, 0, false, ""},
    };
    // No listing form is passed here, so Unix and DOS lines must be told apart by the line alone.
    for (const auto& row : rows) check(row, parseListLine(row.line));
}

TEST(FtpListing, MlsdFacts) {
    // The first blank ends the facts and the rest is the name: "type=file;size=1; a; b c" gives
    // "a; b c", and a second blank belongs to the name. Without a blank there is no name and no
    // entry. A size beyond 18446744073709551615 stays at that largest 64-bit value, because
    // wrapping round would report a huge file as a small one.
    const Row rows[] = {
        {"file", "type=file;size=1234;modify=20200101000000; index.htm", true, "index.htm", remoteFile, 1234, false,
         ""},
        {"folder, upper-case facts", "Type=DIR;Modify=20200101000000; images", true, "images", remoteFolder, 0, false,
         ""},
        {"name with blanks and a semicolon", "type=file;size=1; a; b c", true, "a; b c", remoteFile, 1, false, ""},
        {"leading blank of a name kept", "type=file;size=1;  lead", true, " lead", remoteFile, 1, false, ""},
        {"64-bit size", "type=file;size=18446744073709551615; max", true, "max", remoteFile, 18446744073709551615ULL,
         false, ""},
        {"size that overflows saturates", "type=file;size=99999999999999999999999; huge", true, "huge", remoteFile,
         18446744073709551615ULL, false, ""},
        {"link", "type=OS.unix=slink:/srv/www;size=8; www", true, "www", remoteFile, 8, true, "/srv/www"},
        {"current folder", "type=cdir;modify=1; .", false, "", 0, 0, false, ""},
        {"parent folder", "type=pdir;modify=1; ..", false, "", 0, 0, false, ""},
        {"dot names of type dir", "type=dir; ..", false, "", 0, 0, false, ""},
        {"no type", "size=1; nameless", false, "", 0, 0, false, ""},
        {"unknown type", "type=OS.unix=chr-1/3; null", false, "", 0, 0, false, ""},
        {"no blank", "type=file;size=1;name", false, "", 0, 0, false, ""},
    };
    for (const auto& row : rows) check(row, parseMlsdLine(row.line));
}

TEST(FtpListing, ParserSplitsLinesAcrossChunksAndStopsAnEndlessListing) {
    const std::string text = "-rw-r--r-- 1 a b 1 Jan 1 00:00 one\r\n"
                             "garbage line\r\n"
                             "drwxr-xr-x 2 a b 0 Jan 1 00:00 two\n"
                             "-rw-r--r-- 1 a b 3 Jan 1 00:00 three";  // no line end at the very end
    // Chunks of one byte part even the \r from its \n, chunks of seven cut lines at shifting
    // places, and the last size hands everything over at once. All three must give the same
    // entries.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, text.size()}) {
        ListingParser parser(ListingForm::List);
        for (std::size_t i = 0; i < text.size(); i += chunk) parser.feed(std::string_view(text).substr(i, chunk));
        // The line for "three" has no line end, so it can only become an entry once finish says
        // that nothing more will come.
        parser.finish();
        ASSERT_EQ(parser.entries().size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(parser.entries()[0].name, "one");
        EXPECT_EQ(parser.entries()[1].kind, remoteFolder);
        EXPECT_EQ(parser.entries()[2].name, "three");
    }

    // The added "\n" completes the third entry inside feed itself, without finish. That entry
    // exceeds the limit of 2, so feed returns false and the first two entries stay.
    ListingParser limited(ListingForm::List, 2);
    EXPECT_FALSE(limited.feed(text + "\n"));
    EXPECT_TRUE(limited.overflowed());
    EXPECT_EQ(limited.entries().size(), 2u);

    ListingParser endlessLine(ListingForm::List);
    const std::string noise(1 << 16, 'x');
    bool going = true;
    // Up to 40 pieces of 65536 bytes make 2621440 bytes without a line end. No entry ever forms,
    // so a limit on entries alone could not end this.
    for (int i = 0; i < 40 && going; ++i) going = endlessLine.feed(noise);
    EXPECT_FALSE(going) << "a line without end must stop the listing";
}

TEST(FtpListing, FeaturesNameMlsdOnlyInFeatureLines) {
    // An MLST feature line announces MLSD as well. Feature lines start with a blank, which the
    // last case lacks, and the case of the letters does not matter.
    EXPECT_TRUE(featuresOfferMlsd(" EPSV\r\n MLST type*;size*;\r\n"));
    EXPECT_TRUE(featuresOfferMlsd(" mlsd\r\n"));
    EXPECT_FALSE(featuresOfferMlsd(" EPSV\r\n SIZE\r\n"));
    EXPECT_FALSE(featuresOfferMlsd("MLST is not a feature line\r\n"));
}

}  // namespace ftp
