// SPDX-License-Identifier: GPL-3.0-or-later
// A running editor in its own temporary program folder, with scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "editor/Editor.h"
#include "framework/CommandTable.h"
#include "framework/ModalLoops.h"
#include "framework/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestSupport.h"
#include "windows/ChildWindows.h"

class QWidget;

namespace testsupport {

// Processes pending events, deferred deletes included.
void settle();

// Runs `act` on the window `find` returns, once it is shown. When none shows
// within deadlineMs the test fails naming `what` (and the title of any other
// dialog open instead, which is then closed so the test goes on).
void whenShown(const std::string& what, std::function<QWidget*()> find, std::function<void(QWidget*)> act,
               int deadlineMs = 10000);
// The control's whole text, every byte.
std::string controlText(const editor::EditorControl& editor);
// Replaces the control's whole text as typing would (counts as an edit).
void replaceAsTyped(editor::EditorControl& editor, const std::string& bytes);

// Runs `act` on the modal dialog that opens next, once it is shown.
void whenModalShown(std::function<void(QWidget*)> act, int deadlineMs = 10000);

class OrvelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the editor with the fixture's prompter, opener and what is
    // plugged in below; false when start-up refused.
    bool startOrvel(const std::vector<std::string>& parameters = {});
    void dispatch(int id);
    // The path of a file in the program folder.
    std::string programFile(const std::string& name) const { return folder.path() + name; }
    std::string ini() const { return readBytes(settings.settingsFile); }
    app::MainWindow& window() const;
    // The running editor's parts.
    documents::Documents& documents() const { return *orvel->documents(); }
    windows::ChildWindows& windows() const { return *orvel->windows(); }
    framework::CommandTable& commands() const { return orvel->commands(); }
    int activeChild() const;
    // Child windows open: documents and previews.
    int childCount() const;
    // The document of the active window, none for a preview or no window.
    documents::Document* activeDocument() const;
    // Its editing control.
    editor::EditorControl* activeEditor() const;
    // Whether the document has unsaved changes.
    static bool modified(const documents::Document& document);
    // The editor's whole text, every byte.
    static std::string textOf(const editor::EditorControl& editor);
    static std::string textOf(const documents::Document& document);
    // Replaces the whole text as typing would (counts as an edit).
    static void setText(editor::EditorControl& editor, const std::string& bytes);
    static void setText(documents::Document& document, const std::string& bytes);
    // A child window recorded and numbered as a preview of fileName, showing a
    // plain label instead of a browser; returns its window number.
    int addPlaceholderPreview(const std::string& fileName);

    TempFolder folder;
    // The user's cache folder for this test ($XDG_CACHE_HOME), where saves
    // written in place keep their copies: empty unless a test puts one there.
    TempFolder cacheHome;
    // The program folder is the test's folder; no recovery folder unless a test gives one.
    framework::Settings settings;
    framework::ModalLoops loops;
    ScriptedPrompter prompter;
    // The prompter the editor starts with: `prompter` unless a test puts another here.
    framework::Prompter* promptWith = nullptr;
    RecordingOpener opener;
    // Plugged in before startOrvel: a help recorder, a refusing editor check;
    // and at any time a small machine.
    framework::HelpService* help = nullptr;
    std::function<bool()> editorCheck;
    documents::Documents::MemoryProbe availableMemory;
    std::unique_ptr<app::Orvel> orvel;
};

}  // namespace testsupport
