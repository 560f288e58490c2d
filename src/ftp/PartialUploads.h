// SPDX-License-Identifier: GPL-3.0-or-later
// The partial files of uploads on servers, recorded beside the settings file
// from before an upload starts until its partial file is gone, so that one
// left behind is known to be ours and is removed at the next connection.
#pragma once

#include <string>
#include <vector>

#include "ftp/RemotePath.h"

namespace ftp {

class PartialUploads {
public:
    // The record beside the settings file ("partial_uploads").
    explicit PartialUploads(const std::string& settingsPath);

    // server names the account and its server; process is the writing program's id.
    struct Entry {
        long process = 0;
        std::string server;
        RemoteFolder folder;
        std::string name;
    };
    // False when the record could not be written.
    bool add(const Entry& entry);
    void remove(const std::string& server, const RemoteFolder& folder, const std::string& name);
    // The partial files in a server's folder that no running upload writes:
    // those of programs that have ended, and this program's own (it runs one
    // operation at a time, and none while it looks).
    std::vector<std::string> leftIn(const std::string& server, const RemoteFolder& folder) const;

private:
    std::vector<Entry> read() const;
    bool write(const std::vector<Entry>& entries) const;

    std::string path_;
};

// The record's line for an entry and back; fields are separated by tabs, with
// "%", tab, CR and LF percent-escaped.
std::string partialUploadLine(const PartialUploads::Entry& entry);
bool parsePartialUploadLine(const std::string& line, PartialUploads::Entry& entry);

}  // namespace ftp
