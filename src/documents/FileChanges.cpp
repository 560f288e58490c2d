// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and telling of changes other programs made to open documents' files, and reloading them.
#include "documents/FileChanges.h"

#include <utility>

#include "common/Charsets.h"
#include "common/FailureText.h"
#include "common/SafeFile.h"
#include "documents/Document.h"
#include "documents/Documents.h"
#include "framework/Prompter.h"

namespace documents {

namespace {

// The title of the save question: these boxes are about saving too.
const char* const questionTitle = "Orvel v 3";

// Whether the document has a file of its own to look at.
bool hasFile(const Document& d) { return !d.needsName() && d.fileIdentity().known; }

}  // namespace

using framework::Answer;
using framework::MessageButtons;
using framework::MessageIcon;

FileChanges::FileChanges(Documents& documents, framework::Prompter& prompter)
    : documents_(documents), prompter_(prompter) {
    connect(&documents_, &Documents::added, this,
            [this](Document& d) { connect(&d, &Document::closing, this, [this, &d] { forget(d); }); });
}

void FileChanges::forget(Document& document) { seen_.erase(&document); }

void FileChanges::noteFile(Document& document, FileIdentity stat, std::string_view first, std::string_view second) {
    FileIdentity id = identityWith(std::move(stat), first, second);
    seen_[&document] = id;
    document.setFileIdentity(std::move(id));
}

void FileChanges::checkAll() {
    if (checking_) return;
    checking_ = true;
    // By window number: a question may let documents close meanwhile.
    std::vector<int> windows;
    for (Document* d : documents_.all()) windows.push_back(d->window());
    for (int w : windows)
        if (Document* d = documents_.find(w)) check(*d);
    checking_ = false;
}

void FileChanges::check(Document& d) {
    if (!hasFile(d)) return;
    const std::string path = d.fileName();
    const FileIdentity now = statFile(path);
    const auto seen = seen_.find(&d);
    const FileIdentity& last = seen != seen_.end() ? seen->second : d.fileIdentity();
    if (now.sameStat(last)) return;
    seen_[&d] = now;
    if (!now.exists) {
        // Moved or deleted: the text stays and counts as unsaved, so that a
        // save writes the file again.
        if (d.fileIdentity().exists) d.markUnsaved();
        return;
    }
    if (!contentChanged(d.fileIdentity(), now, path)) {
        // Touched, or written again with the same bytes: the file still holds
        // the text as read, now under this stat.
        FileIdentity same = now;
        same.digest = d.fileIdentity().digest;
        d.setFileIdentity(same);
        seen_[&d] = std::move(same);
        return;
    }
    const Answer a = prompter_.message(
        questionTitle, path + "\nThis file has been changed by another program since it was opened here.",
        MessageIcon::Question, MessageButtons::ReloadKeepMine);
    if (a != Answer::Reload || !documents_.find(d.window())) return;
    if (d.isModified()) {
        const Answer sure = prompter_.message(
            questionTitle,
            path + "\nThe changes made here will give way to the file as it is now (Undo brings them back). Reload it?",
            MessageIcon::Question, MessageButtons::YesNo);
        if (sure != Answer::Yes || !documents_.find(d.window())) return;
    }
    reload(d);
}

bool FileChanges::reload(Document& d) {
    const std::string path = d.fileName();
    // The stat first: a change made while the file is read shows at the next check.
    FileIdentity stat = statFile(path);
    std::string bytes;
    common::safefile::Failure failure;
    const bool read = common::safefile::readFileInChunksWhile(
        path,
        [&](std::uint64_t size) {
            bytes.reserve(static_cast<std::size_t>(size));
            return true;
        },
        [&](const char* data, std::size_t n) {
            bytes.append(data, n);
            return true;
        },
        &failure);
    if (!read) {
        // The text here stays as it is.
        const std::string why = common::failuretext::reason(failure);
        prompter_.message("Orvel3 Error", "Unable to load file\n" + path + (why.empty() ? "" : "\n" + why),
                          MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    d.replaceChanged(bytes);
    if (!d.charsetChosen()) d.setCharset(common::chooseCharset(bytes, d.isHtml()));
    d.markSaved();
    noteFile(d, std::move(stat), bytes);
    // The file holds the text again, as after a save: whoever keeps what the
    // text was made on learns of the new file.
    emit d.saved();
    return true;
}

bool FileChanges::mayReplace(Document& document, const std::string& path) {
    if (!checking_) {
        checking_ = true;
        std::vector<int> windows;
        for (Document* d : documents_.all())
            if (d != &document) windows.push_back(d->window());
        for (int w : windows)
            if (Document* d = documents_.find(w)) check(*d);
        checking_ = false;
    }
    const FileIdentity& known = document.fileIdentity();
    if (!hasFile(document) || !known.exists || path != document.fileName()) return true;
    const FileIdentity now = statFile(path);
    if (!now.exists || !contentChanged(known, now, path)) return true;
    seen_[&document] = now;
    return prompter_.message(questionTitle,
                             path + "\nThis file has been changed by another program. Save and replace it?",
                             MessageIcon::Question, MessageButtons::YesNo) == Answer::Yes;
}

}  // namespace documents
