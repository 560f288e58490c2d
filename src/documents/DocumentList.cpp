// SPDX-License-Identifier: GPL-3.0-or-later
// Document records in opening order, numbered one above the last record.
#include "documents/DocumentList.h"

#include <algorithm>

// Counts on from the last record, so records must be appended in number order. After a first
// document (13, 226) comes (14, 227); once the last record is removed, its numbers are given out
// again.
WindowNumbers DocumentList::nextNumbers() const {
    if (records_.empty()) return {firstWindow, firstControl};
    const DocumentRecord& last = *records_.back();
    return {last.window + 1, last.control + 1};
}

DocumentRecord& DocumentList::append(DocumentRecord record) {
    records_.push_back(std::make_unique<DocumentRecord>(std::move(record)));
    return *records_.back();
}

DocumentRecord& DocumentList::appendPreview(const WindowNumbers& numbers, std::string fileName) {
    DocumentRecord r;
    r.fileName = std::move(fileName);
    r.window = numbers.window;
    // With a base of 227 the record holds 235, so nextNumbers() goes on at 236 and the controls
    // between stay unused.
    r.control = numbers.control + previewControls;
    r.kind = DocumentKind::Preview;
    return append(std::move(r));
}

DocumentRecord* DocumentList::find(std::int32_t window) const {
    for (const auto& r : records_)
        if (r->window == window) return r.get();
    return nullptr;
}

DocumentRecord* DocumentList::sourceOf(const DocumentRecord& preview) const {
    // The preview's own record carries the same name, hence the test of the kind.
    for (const auto& r : records_)
        if (r->kind != DocumentKind::Preview && r->fileName == preview.fileName) return r.get();
    return nullptr;
}

void DocumentList::remove(std::int32_t window) {
    auto it = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r->window == window; });
    // An unknown number is ignored. Otherwise the record is destroyed here, and references to it
    // end.
    if (it == records_.end()) return;
    records_.erase(it);
}

void DocumentList::clear() { records_.clear(); }
