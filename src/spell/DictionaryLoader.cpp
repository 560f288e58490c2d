// SPDX-License-Identifier: GPL-3.0-or-later
// The background load's steps from the dictionary file to the user's list to loaded.
#include "spell/DictionaryLoader.h"

namespace spell {

bool DictionaryLoader::start(const std::string& dictionaryPath, const std::string& userListPath) {
    if (loading_ || loaded_) return loading_;
    userListPath_ = userListPath;
    reader_.setMemoryLimit(memoryLimit_);
    loading_ = reader_.open(dictionaryPath);
    return loading_;
}

namespace {

// What one step frees of the affix rules once the dictionary is read.
constexpr std::size_t releaseBudget = 1024 * 1024;

}  // namespace

void DictionaryLoader::step() {
    if (!loading_) return;
    if (reader_.isOpen()) {
        reader_.loadStep(store_);
        if (!reader_.finished()) return;
        (userListOpened_ ? userListLimits_ : dictionaryLimits_) = reader_.limits();
        // Freeing the rules of a large affix file at once would hold up one step.
        if (!userListOpened_) {
            retiring_ = reader_.takeRules();
            if (retiring_ && retiring_->release(releaseBudget)) retiring_.reset();
        }
        reader_.close();
        // The user's list is a plain list, whatever lies beside it.
        reader_.setMemoryLimit(memoryLimit_ + userListReserve);
        if (!userListOpened_ && reader_.open(userListPath_, WordListReader::Affixes::None)) {
            userListOpened_ = true;
            return;
        }
    } else if (retiring_ && retiring_->release(releaseBudget)) {
        retiring_.reset();
    }
    if (retiring_) return;
    loading_ = false;
    loaded_ = true;
}

}  // namespace spell
