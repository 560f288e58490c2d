// SPDX-License-Identifier: GPL-3.0-or-later
// Documents without the main window: the real editing control, never shown, with scripted dialogs and a command table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestSupport.h"

namespace testsupport {

// Which document the commands act on, where no windows tell: the one made
// active last, until it closes.
class ActiveDocument : public framework::ActiveWindow {
public:
    void set(const documents::Document* document) { document_ = document; }
    int activeChild() const override { return document_ ? document_->window() : -1; }
    bool activeIsDocument() const override { return document_ != nullptr; }

private:
    const documents::Document* document_ = nullptr;
};

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file written to the test folder and opened as a document (the test
    // fails when it does not load); it becomes the active one.
    documents::Document& open(const std::string& name, const std::string& bytes);
    // A new untitled plain-text document holding `bytes`: unmodified, without
    // Undo steps, the caret at the start; it becomes the active one.
    documents::Document& newText(const std::string& bytes);
    std::string path(const std::string& name) const { return folder.path() + name; }
    std::string programFile(const std::string& name) const { return path(name); }

    // The commands act on this document.
    void activate(const documents::Document& document);
    int activeChild() const { return active.activeChild(); }
    documents::Document* activeDocument() const { return documents->find(activeChild()); }
    // Runs a command of the table on the active document.
    void dispatch(int id);

    static std::string textOf(const editor::EditorControl& editor);
    static std::string textOf(const documents::Document& document) { return document.text(); }
    // Replaces the whole text as typing would (counts as an edit).
    static void setText(editor::EditorControl& editor, const std::string& bytes);
    static bool modified(const documents::Document& document) { return document.isModified(); }

    TempFolder folder;
    // The program folder and the document folder are the test's folder.
    framework::Settings settings;
    ScriptedPrompter prompter;
    RecordingHelp help;
    framework::ModalLoops loops;
    ActiveDocument active;
    std::unique_ptr<documents::Documents> documents;
    std::unique_ptr<framework::CommandTable> commands;
};

}  // namespace testsupport
