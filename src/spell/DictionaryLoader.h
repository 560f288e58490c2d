// SPDX-License-Identifier: GPL-3.0-or-later
// The background load: the dictionary file, then "user.dic", a bounded step at a time, into the store.
#pragma once

#include <memory>
#include <string>

#include "spell/DictionaryStore.h"
#include "spell/WordListFile.h"

namespace spell {

class DictionaryLoader {
public:
    // The user's own words may take this much beyond the dictionary's limit,
    // so that a dictionary that fills the store still leaves room for them.
    static constexpr std::size_t userListReserve = 16u * 1024 * 1024;

    explicit DictionaryLoader(DictionaryStore& store, std::size_t memoryLimit = WordListReader::defaultMemoryLimit)
        : store_(store), memoryLimit_(memoryLimit) {}

    // Opens the dictionary file (created empty when missing) as the background
    // file, and the affix file beside it; true when the load is now running.
    // Nothing is read yet.
    bool start(const std::string& dictionaryPath, const std::string& userListPath);
    // One bounded step: a slice of the affix file or of the scan ahead, or one
    // line of the background file into the store (a very long line over
    // several steps) with the first of the words its affix rules derive, or
    // more of those words. At the end of the dictionary file goes on with the
    // user's list, at the end of that the load is over.
    void step();

    bool loading() const { return loading_; }
    bool loaded() const { return loaded_; }
    bool userListOpened() const { return userListOpened_; }
    // Open while a list is read; once both are, the load may still take a few
    // steps to let go of large affix rules.
    bool backgroundFileOpen() const { return reader_.isOpen(); }
    // The affix file and the scan ahead are being read: no line yet.
    bool preparing() const { return loading_ && reader_.preparing(); }
    // The foreground load finished.
    void markLoaded() { loaded_ = true; }

    // What the dictionary and the user's list left out, once each is read.
    const LoadLimits& dictionaryLimits() const { return dictionaryLimits_; }
    const LoadLimits& userListLimits() const { return userListLimits_; }
    std::size_t memoryLimit() const { return memoryLimit_; }

private:
    DictionaryStore& store_;
    std::size_t memoryLimit_;
    WordListReader reader_;
    std::string userListPath_;
    bool loading_ = false;
    bool loaded_ = false;
    bool userListOpened_ = false;
    LoadLimits dictionaryLimits_;
    LoadLimits userListLimits_;
    std::shared_ptr<AffixRules> retiring_;
};

}  // namespace spell
