// SPDX-License-Identifier: GPL-3.0-or-later
// A started editor for the authoring commands: documents, pages, a preview and recorded help requests.
#pragma once

#include <string>
#include <vector>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "support/OrvelFixture.h"

class AuthoringTest : public OrvelFixture {
protected:
    void SetUp() override;

    // A new plain-text document holding `bytes`, unmodified and without undo history.
    EditorControl* newText(const std::string& bytes);
    // A page file written to the program folder and opened.
    EditorControl* openFile(const std::string& name, const std::string& bytes);
    // A preview window (any widget will do for the commands) added after the documents.
    int addPreview();
    void activate(int window);

    Document& record(int window) const { return *documents().find(window); }
    EditorControl* editorOf(int window) const;
    static void select(EditorControl& editor, long anchor, long caret);
    static long caret(const EditorControl& editor);
    static bool undo(EditorControl& editor);
    // Switches an option as the settings hold it, without running its command.
    void setOption(int id, bool on);
    std::string windowTitle(int window) const;

    RecordingHelp help;
};
