// SPDX-License-Identifier: GPL-3.0-or-later
// The background load: the dictionary file, then "user.dic", one line per step, into the store.
#pragma once

#include <string>

#include "spell/DictionaryStore.h"
#include "spell/WordListFile.h"

namespace spell {

class DictionaryLoader {
public:
    explicit DictionaryLoader(DictionaryStore& store) : store_(store) {}

    // Opens the dictionary file (created empty when missing) as the background
    // file, reading the affix file beside it; true when the load is now running.
    bool start(const std::string& dictionaryPath, const std::string& userListPath);
    // Reads one line of the background file into the store, with the words
    // its affix rules derive (a very long line over several steps); at the end
    // of the dictionary file goes on with the user's list, at the end of that
    // the load is over.
    void step();

    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    bool userListOpened() const { return userListOpened_; }
    bool backgroundFileOpen() const { return reader_.isOpen(); }
    // The foreground load finished.
    void markLoaded() { loaded_ = true; }

private:
    DictionaryStore& store_;
    WordListReader reader_;
    std::string userListPath_;
    std::string word_;
    bool loading_ = false;
    bool loaded_ = false;
    bool userListOpened_ = false;
};

}  // namespace spell
