// SPDX-License-Identifier: GPL-3.0-or-later
// Documents without the main window: the real editing control, never shown, with scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/TestSupport.h"

class DocumentFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file written to the test folder and opened as a document (the test
    // fails when it does not load).
    Document& open(const std::string& name, const std::string& bytes);
    // A new untitled plain-text document holding `bytes`: unmodified, without
    // Undo steps, the caret at the start.
    Document& newText(const std::string& bytes);
    std::string path(const std::string& name) const { return folder.path() + name; }

    TempFolder folder;
    // The program folder and the document folder are the test's folder.
    Settings settings;
    ScriptedPrompter prompter;
    std::unique_ptr<Documents> documents;
};
