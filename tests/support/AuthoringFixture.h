// SPDX-License-Identifier: GPL-3.0-or-later
// The authoring commands on documents: without windows, and in a started editor with a preview and recorded help
// requests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "authoring/AuthoringServices.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "support/DocumentFixture.h"
#include "support/OrvelFixture.h"

namespace testsupport {

// The Tags menu, Blank Page and the case toggles in a command table, on
// documents without windows; the commands act on the document made active last.
class AuthoringOnDocuments : public DocumentFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new plain-text document holding `bytes`, unmodified and without undo history; made active.
    editor::EditorControl* newText(const std::string& bytes);
    // A page file written to the test folder and opened; made active.
    editor::EditorControl* openFile(const std::string& name, const std::string& bytes);
    void activate(int window);
    editor::EditorControl* activeEditor() const;

    documents::Document& record(int window) const { return *documents->find(window); }
    editor::EditorControl* editorOf(int window) const;
    static void select(editor::EditorControl& editor, long anchor, long caret);
    static long caret(const editor::EditorControl& editor);
    static bool undo(editor::EditorControl& editor);
    // Switches an option as the settings hold it, without running its command.
    void setOption(int id, bool on);
    bool checked(int id) const { return commands->isChecked(id); }

    std::unique_ptr<authoring::Services> services;
};

// A started editor for the commands whose behaviour involves windows.
class AuthoringTest : public OrvelFixture {
protected:
    void SetUp() override;

    // A new plain-text document holding `bytes`, unmodified and without undo history.
    editor::EditorControl* newText(const std::string& bytes);
    // A page file written to the program folder and opened.
    editor::EditorControl* openFile(const std::string& name, const std::string& bytes);
    // A preview window (any widget will do for the commands) added after the documents.
    int addPreview();
    void activate(int window);

    documents::Document& record(int window) const { return *documents().find(window); }
    editor::EditorControl* editorOf(int window) const;
    static void select(editor::EditorControl& editor, long anchor, long caret);
    static long caret(const editor::EditorControl& editor);
    static bool undo(editor::EditorControl& editor);
    // Switches an option as the settings hold it, without running its command.
    void setOption(int id, bool on);
    std::string windowTitle(int window) const;

    RecordingHelp help;
};

}  // namespace testsupport
