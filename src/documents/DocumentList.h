// SPDX-License-Identifier: GPL-3.0-or-later
// The record of every child window and the numbering of windows and controls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class DocumentKind : std::int32_t { Text = 0, Html = 1, Preview = 2 };

struct DocumentRecord {
    std::string fileName;
    std::int32_t window = 0;
    std::int32_t control = 0;
    DocumentKind kind = DocumentKind::Text;
    // Whether the document has unsaved changes is not kept here: it is the state
    // of its editing control (see DocumentManager::isModified).
    std::int32_t needsName = 0;
};

struct WindowNumbers {
    std::int32_t window;
    std::int32_t control;  // the first free control number (a preview's base)
};

// Records in opening order. Records are held by pointer so that the editing
// control can keep a reference to its own record while others come and go.
class DocumentList {
public:
    static constexpr std::int32_t firstWindow = 13;
    static constexpr std::int32_t firstControl = 226;
    // A preview reserves eight control numbers above its base; its browser takes the last.
    static constexpr std::int32_t previewControls = 8;

    // One above the last record's numbers, or the first numbers when the list is empty.
    WindowNumbers nextNumbers() const;

    DocumentRecord& append(DocumentRecord record);
    // Appends the record of a preview of fileName, numbered from `numbers` (taken
    // before its window was built): the browser takes the last of its eight
    // control numbers.
    DocumentRecord& appendPreview(const WindowNumbers& numbers, std::string fileName);

    // The record of this window, or none. Lookups change nothing.
    DocumentRecord* find(std::int32_t window) const;
    // The document a preview shows: the first editor record whose file name
    // equals the preview's, compared exactly.
    DocumentRecord* sourceOf(const DocumentRecord& preview) const;

    // Deletes the record of this window.
    void remove(std::int32_t window);
    void clear();

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    DocumentRecord& at(std::size_t i) const { return *records_[i]; }

private:
    std::vector<std::unique_ptr<DocumentRecord>> records_;
};
