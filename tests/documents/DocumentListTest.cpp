// SPDX-License-Identifier: GPL-3.0-or-later
// Window and control numbering of the document list.
#include <gtest/gtest.h>

#include "documents/DocumentList.h"

namespace {

// Checks how the document list numbers its records and how it finds and drops them by window
// number. The helper asks the list for its next numbers before appending a record, so the tests
// see the numbers the list itself hands out. Previews go in through their own append call, because
// they take a wider span of control numbers than other records.
DocumentRecord& add(DocumentList& list, DocumentKind kind = DocumentKind::Text) {
    const WindowNumbers n = list.nextNumbers();
    if (kind == DocumentKind::Preview) return list.appendPreview(n, "/w/page.htm");
    DocumentRecord r;
    r.window = n.window;
    r.control = n.control;
    r.kind = kind;
    return list.append(r);
}

}  // namespace

TEST(DocumentNumbering, OneAboveTheLastRecordAndReusedAfterClosing) {
    DocumentList list;
    EXPECT_EQ(add(list).window, 13);
    EXPECT_EQ(list.at(0).control, 226);
    EXPECT_EQ(add(list).window, 14);
    EXPECT_EQ(list.at(1).control, 227);
    list.remove(13);
    const DocumentRecord& third = add(list);
    EXPECT_EQ(third.window, 15);
    EXPECT_EQ(third.control, 228);
    list.remove(15);
    EXPECT_EQ(list.nextNumbers().window, 15);  // a closed last record's numbers come back
    list.clear();
    EXPECT_EQ(list.nextNumbers().window, 13);
    EXPECT_EQ(list.nextNumbers().control, 226);
}

// The text record has control 226, so an ordinary second record would get 227. The preview gets
// 235, eight higher, and the record after it continues from there with 236.
TEST(DocumentNumbering, PreviewReservesEightControls) {
    DocumentList list;
    add(list);
    const DocumentRecord& preview = add(list, DocumentKind::Preview);
    EXPECT_EQ(preview.window, 14);
    EXPECT_EQ(preview.control, 235);
    const DocumentRecord& next = add(list);
    EXPECT_EQ(next.window, 15);
    EXPECT_EQ(next.control, 236);
}

TEST(DocumentLookup, FindNamesTheWindowsRecordAndRemoveDropsOnlyIt) {
    DocumentList list;
    add(list);
    add(list);
    ASSERT_NE(list.find(13), nullptr);
    EXPECT_EQ(list.find(13)->window, 13);
    EXPECT_EQ(list.find(99), nullptr);
    list.remove(13);
    EXPECT_EQ(list.find(13), nullptr);
    ASSERT_NE(list.find(14), nullptr);
    EXPECT_EQ(list.size(), 1u);
}
