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

void DictionaryLoader::step() {
    if (!loading_ || !reader_.isOpen()) return;
    reader_.loadStep(store_);
    if (!reader_.finished()) return;
    (userListOpened_ ? userListLimits_ : dictionaryLimits_) = reader_.limits();
    reader_.close();
    // The user's list is a plain list, whatever lies beside it.
    reader_.setMemoryLimit(memoryLimit_ + userListReserve);
    if (!userListOpened_ && reader_.open(userListPath_, WordListReader::Affixes::None)) {
        userListOpened_ = true;
        return;
    }
    loading_ = false;
    loaded_ = true;
}

}  // namespace spell
