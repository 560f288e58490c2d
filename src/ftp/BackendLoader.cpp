// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the FTP module from beside the program, once, and reaching it through a lazy store and factory.
#include "ftp/Backend.h"

#include <QCoreApplication>
#include <QLibrary>

#include "common/ProgramFolders.h"
#include "common/QtText.h"

namespace ftp {

namespace {

struct Loaded {
    bool tried = false;
    const Backend* backend = nullptr;
    std::string error;
};

// A secret store that loads the module only when a password is first asked
// for or stored; without the module it answers as a store that cannot be reached.
class LazySecretStore final : public SecretStore {
public:
    std::optional<std::string> read(const std::string& key) override {
        SecretStore* s = store();
        return s ? s->read(key) : std::nullopt;
    }
    bool write(const std::string& key, const std::string& secret) override {
        SecretStore* s = store();
        return s && s->write(key, secret);
    }
    bool remove(const std::string& key) override {
        SecretStore* s = store();
        return s && s->remove(key);
    }
    // Without the module there is no store to reach.
    bool unreachable() const override { return !store_ || store_->unreachable(); }

private:
    SecretStore* store() {
        if (!store_) {
            std::string error;
            if (const Backend* b = loadBackend(error)) store_ = b->secretStore();
        }
        return store_.get();
    }
    std::unique_ptr<SecretStore> store_;
};

}  // namespace

const Backend* loadBackend(std::string& error) {
    static Loaded loaded;
    if (!loaded.tried) {
        loaded.tried = true;
        // Never unloaded: sessions and stores made by it live until the program ends.
        // Beside the program in a copy of its own, in the module folder when installed.
        QLibrary lib(common::qttext::toFileName(
            common::programfolders::moduleFile(common::qttext::fromFileName(QCoreApplication::applicationDirPath()),
                                               backendModuleName, common::programfolders::processSurroundings())));
        if (lib.load())
            if (auto entry = reinterpret_cast<BackendEntry>(lib.resolve(backendEntrySymbol))) loaded.backend = entry();
        if (!loaded.backend) loaded.error = common::qttext::toBytes(lib.errorString());
    }
    error = loaded.error;
    return loaded.backend;
}

std::unique_ptr<RemoteSession> openSessionThroughModule(const SessionSettings& settings) {
    std::string error;
    const Backend* b = loadBackend(error);
    return b ? b->openSession(settings) : nullptr;
}

std::unique_ptr<SecretStore> secretStoreThroughModule() { return std::make_unique<LazySecretStore>(); }

}  // namespace ftp
