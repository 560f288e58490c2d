// SPDX-License-Identifier: GPL-3.0-or-later
// Logging in to an account's server with the progress window open, asking
// about an unverified certificate or an unknown host key on the way: what the
// transfer window and every other user of a server share.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ftp/FtpAccounts.h"
#include "ftp/RemoteSession.h"

namespace ftp {

enum class Icon { None, Error, Question, Information };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Reply { Ok, Yes, No, Cancel };

// What logging in needs of a window: its boxes, its progress window and a way
// to wait for the session while events run.
class ConnectUi {
public:
    virtual ~ConnectUi() = default;
    virtual Reply message(const std::string& title, const std::string& text, Icon icon, Buttons buttons) = 0;

    // The progress window.
    virtual void openProgress(const std::string& activity) = 0;
    virtual void setProgressFolder(const std::string& text) = 0;
    virtual void setProgressName(const std::string& text) = 0;
    virtual void closeProgress() = 0;
    // Runs events until the session's operation has ended, calling onTick at
    // least five times a second; false, at once, when the progress window was
    // asked to close meanwhile (the caller then aborts).
    virtual bool wait(RemoteSession& session, const std::function<void()>& onTick) = 0;
    // Takes an aborted session whose operation may still be ending and lets
    // it go once it has, without waiting for it here.
    virtual void retire(std::unique_ptr<RemoteSession> session) = 0;
};

using SessionFactory = std::function<std::unique_ptr<RemoteSession>(const SessionSettings&)>;

// Orvel's own known_hosts file, beside its settings file.
std::string ownKnownHostsPath(const std::string& settingsPath);

// The account and its server as records kept beside the settings (the
// partial uploads) name them: "name@ftp://host:port"; empty for a link that
// names no server.
std::string serverKeyOf(const SelectedAccount& account);

// Logs in to the account's server with the progress window open ("Connecting"),
// asking about a certificate that does not verify or a host key no known_hosts
// file knows, and remembering what the user trusts beside the settings file.
// Nothing after the connection message ("Unable to create a connection" and
// the like), or at once and without one when the progress window was closed
// (closed is then set).
std::unique_ptr<RemoteSession> openAccountSession(ConnectUi& ui, const SelectedAccount& account,
                                                  const std::string& settingsPath, const SessionFactory& factory,
                                                  bool* closed = nullptr);

}  // namespace ftp
