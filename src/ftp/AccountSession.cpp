// SPDX-License-Identifier: GPL-3.0-or-later
// Logging in to an account's server, with the questions about certificates and host keys on the way.
#include "ftp/AccountSession.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "ftp/CertificateTrust.h"
#include "ftp/FtpTexts.h"
#include "ftp/KnownHosts.h"

namespace ftp {

namespace {

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Where an SFTP login looks, as ssh does: the system's and the user's
// known_hosts files (read only) and Orvel's own, the agent, the default keys.
void addSshAccess(SessionSettings& settings, const std::string& ownKnownHosts) {
    const std::string ssh = homeFolder() + "/.ssh/";
    settings.knownHostsFiles = {"/etc/ssh/ssh_known_hosts", ssh + "known_hosts", ownKnownHosts};
    const char* agent = std::getenv("SSH_AUTH_SOCK");
    settings.useAgent = agent && *agent;
    settings.identityFiles = {ssh + "id_ed25519", ssh + "id_rsa"};
}

// Why a server that no longer encrypts was expected to.
texts::EncryptionPromise encryptionPromise(const SessionSettings& settings) {
    if (!settings.trustedFingerprint.empty()) return texts::EncryptionPromise::TrustedCertificate;
    if (settings.encryptedBefore) return texts::EncryptionPromise::EarlierLogin;
    return texts::EncryptionPromise::Link;
}

}  // namespace

std::string ownKnownHostsPath(const std::string& settingsPath) {
    const auto slash = settingsPath.rfind('/');
    return (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) + "known_hosts";
}

std::string serverKeyOf(const SelectedAccount& account) {
    const auto link = parseLink(account.link);
    return link ? account.name + "@" + link->baseUrl() : std::string();
}

std::unique_ptr<RemoteSession> openAccountSession(ConnectUi& ui, const SelectedAccount& account,
                                                  const std::string& settingsPath, const SessionFactory& factory,
                                                  bool* closed) {
    if (closed) *closed = false;
    std::unique_ptr<RemoteSession> session;
    const auto link = parseLink(account.link);
    if (link) {
        SessionSettings settings;
        settings.server = *link;
        settings.user = account.name;
        settings.password = loginPassword(account.password);
        const common::ini::IniDocument remembered = common::ini::readIniFile(settingsPath);
        settings.trustedFingerprint = rememberedFingerprint(remembered, link->hostPort());
        settings.encryptedBefore = link->scheme != LinkScheme::Sftp && encryptedBefore(remembered, link->hostPort());
        const std::string ownKnownHosts = ownKnownHostsPath(settingsPath);
        if (link->scheme == LinkScheme::Sftp) addSshAccess(settings, ownKnownHosts);
        for (;;) {
            session = factory(settings);
            // No session at all: the network part of the program could not be loaded.
            if (!session) break;
            // Connecting may take the whole time limit: it shows, and closing its window ends it.
            ui.openProgress(texts::connecting);
            ui.setProgressFolder(link->hostPort());
            ui.setProgressName(account.name);
            session->beginConnect();
            if (!ui.wait(*session, [] {})) {
                session->abort();
                ui.retire(std::move(session));
                ui.closeProgress();
                if (closed) *closed = true;
                return nullptr;
            }
            ui.closeProgress();
            const OpResult r = session->result();
            if (r.ok) {
                // A server that encrypted once must go on doing so: one that
                // later refuses (or a machine in between that strips the offer)
                // is refused before the password goes out in clear. A
                // certificate that verified asks nothing, so this is the only
                // trace such a server leaves.
                if (link->scheme != LinkScheme::Sftp && !settings.encryptedBefore &&
                    !session->certificateFingerprint().empty())
                    rememberEncrypted(settingsPath, link->hostPort());
                return session;
            }
            if (r.failure == Failure::HostKeyChanged) {
                const HostKey key = session->hostKey();
                ui.message(texts::manager,
                           texts::hostKeyChanged(link->host, link->port, hostKeyKind(key), hostKeyFingerprint(key)),
                           Icon::Error, Buttons::Ok);
                return nullptr;
            }
            if (r.failure == Failure::HostKeyUnknown) {
                const HostKey key = session->hostKey();
                if (key.empty() || !settings.acceptedHostKey.empty() ||
                    ui.message(texts::manager,
                               texts::trustHostKey(link->host, link->port, hostKeyKind(key), hostKeyFingerprint(key)),
                               Icon::Question, Buttons::YesNo) != Reply::Yes)
                    break;
                // Trusted for this connection even when the list cannot be written.
                rememberHostKey(ownKnownHosts, link->host, link->port, key);
                settings.acceptedHostKey = key;
                continue;
            }
            if (r.failure == Failure::EncryptionMissing || r.failure == Failure::DataEncryptionMissing) {
                ui.message(texts::manager,
                           r.failure == Failure::EncryptionMissing
                               ? texts::encryptionMissing(link->hostPort(), encryptionPromise(settings))
                               : texts::fileEncryptionMissing(link->hostPort()),
                           Icon::Error, Buttons::Ok);
                return nullptr;
            }
            const std::string fingerprint = session->certificateFingerprint();
            if (r.failure == Failure::CertificateChanged) {
                ui.message(texts::manager, texts::certificateChanged(link->hostPort(), fingerprint), Icon::Error,
                           Buttons::Ok);
                return nullptr;
            }
            if (r.failure != Failure::CertificateUntrusted || !settings.trustedFingerprint.empty() ||
                fingerprint.empty())
                break;
            if (ui.message(texts::manager, texts::trustCertificate(link->hostPort(), fingerprint), Icon::Question,
                           Buttons::YesNo) != Reply::Yes)
                break;
            rememberFingerprint(settingsPath, link->hostPort(), fingerprint);
            settings.trustedFingerprint = fingerprint;
        }
    }
    session.reset();
    ui.message(texts::manager, texts::noConnection, Icon::Error, Buttons::Ok);
    return nullptr;
}

}  // namespace ftp
