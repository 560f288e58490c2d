// SPDX-License-Identifier: GPL-3.0-or-later
// The background load's steps from the dictionary file to the user's list to loaded.
#include "spell/DictionaryLoader.h"

namespace spell {

bool DictionaryLoader::start(const std::string& dictionaryPath, const std::string& userListPath) {
    if (loading_ || loaded_) return loading_;
    userListPath_ = userListPath;
    loading_ = reader_.open(dictionaryPath);
    return loading_;
}

void DictionaryLoader::step() {
    if (!loading_ || !reader_.isOpen()) return;
    std::uint64_t length = 0;
    if (reader_.readLine(word_, length)) reader_.storeLine(store_);
    if (!reader_.atEnd()) return;
    reader_.close();
    // The user's list is a plain list, whatever lies beside it.
    if (!userListOpened_ && reader_.open(userListPath_, WordListReader::Affixes::None)) {
        userListOpened_ = true;
        return;
    }
    loading_ = false;
    loaded_ = true;
}

}  // namespace spell
