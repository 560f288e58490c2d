// SPDX-License-Identifier: GPL-3.0-or-later
// Documents without the main window: the real editing control, never shown, with scripted dialogs and a command table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestSupport.h"

class EditorControl;

// Which document the commands act on, where no windows tell: the one made
// active last, until it closes.
class ActiveDocument : public ActiveWindow {
public:
    void set(const Document* document) { document_ = document; }
    int activeChild() const override { return document_ ? document_->window() : -1; }
    bool activeIsDocument() const override { return document_ != nullptr; }

private:
    const Document* document_ = nullptr;
};

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file written to the test folder and opened as a document (the test
    // fails when it does not load); it becomes the active one.
    Document& open(const std::string& name, const std::string& bytes);
    // A new untitled plain-text document holding `bytes`: unmodified, without
    // Undo steps, the caret at the start; it becomes the active one.
    Document& newText(const std::string& bytes);
    std::string path(const std::string& name) const { return folder.path() + name; }
    std::string programFile(const std::string& name) const { return path(name); }

    // The commands act on this document.
    void activate(const Document& document);
    int activeChild() const { return active.activeChild(); }
    Document* activeDocument() const { return documents->find(activeChild()); }
    // Runs a command of the table on the active document.
    void dispatch(int id);

    static std::string textOf(const EditorControl& editor);
    static std::string textOf(const Document& document) { return document.text(); }
    // Replaces the whole text as typing would (counts as an edit).
    static void setText(EditorControl& editor, const std::string& bytes);
    static bool modified(const Document& document) { return document.isModified(); }

    TempFolder folder;
    // The program folder and the document folder are the test's folder.
    Settings settings;
    ScriptedPrompter prompter;
    RecordingHelp help;
    ModalLoops loops;
    ActiveDocument active;
    std::unique_ptr<Documents> documents;
    std::unique_ptr<CommandTable> commands;
};
