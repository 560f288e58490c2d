// SPDX-License-Identifier: GPL-3.0-or-later
// The secret store of the desktop (Secret Service, KWallet) through QtKeychain.
#include "ftp/KeychainStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace ftp {
namespace {

// Runs a job until it reports; false when it ended in an error.
bool runJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

}  // namespace

KeychainStore::KeychainStore(QString service) : service_(std::move(service)) {}

std::optional<std::string> KeychainStore::read(const std::string& key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    const bool ok = runJob(job);
    unreachable_ = !ok && job.error() != QKeychain::EntryNotFound;
    if (!ok) return std::nullopt;
    return job.binaryData().toStdString();
}

bool KeychainStore::write(const std::string& key, const std::string& secret) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    // Passwords are bytes as typed; binary data keeps every byte exactly.
    job.setBinaryData(QByteArray::fromStdString(secret));
    const bool ok = runJob(job);
    unreachable_ = !ok;
    return ok;
}

bool KeychainStore::remove(const std::string& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    const bool ok = runJob(job) || job.error() == QKeychain::EntryNotFound;
    unreachable_ = !ok;
    return ok;
}

}  // namespace ftp
