// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the account and transfer windows, and the ones built from account details.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ftp/FtpAccounts.h"

namespace ftp::texts {

inline constexpr const char* manager = "FTP Manager";
inline constexpr const char* managerError = "FTP Manager - Error";

// The account window.
inline constexpr const char* accountWindowTitle = "Internet File Transfer Account Management";
inline constexpr const char* addUserPrompt = "Add a new User name";
inline constexpr const char* addUserPreset = "NewUser";
inline constexpr const char* addAccountPrompt = "Add a new Account name";
inline constexpr const char* addAccountPreset = "MyAccount";
inline constexpr const char* userRequired = "A User is required before creating an account";
inline constexpr const char* passwordsNotStored =
    "The desktop's secret store could not be reached, so the passwords are not kept anywhere: they have been "
    "removed from the settings file, which never holds them.\nYou will be asked for the password when you "
    "transfer files.";

// The Transfer Files command. ("sellect" is the program's own spelling.)
inline constexpr const char* selectAccountFirst = "You need to sellect an account first";
// "User - u\nAccount - a\nLink - l"
std::string accountDetails(const SelectedAccount& account);
std::string passwordPrompt(const SelectedAccount& account);
std::string confirmAccount(const SelectedAccount& account);

// The transfer window.
inline constexpr const char* transferWindowTitle = "File Transfers";
inline constexpr const char* noConnection = "Unable to create a connection";
inline constexpr const char* progressTitle = "Scanning";
inline constexpr const char* scanningLabel = "Scanning Directory:";
inline constexpr const char* findingFiles = "Finding Files:";
inline constexpr const char* connecting = "Connecting";
inline constexpr const char* movingFile = "Moving File";
inline constexpr const char* deletingFile = "Deleting File";
inline constexpr const char* transferFailed = "Unable to send/receive file\n";
inline constexpr const char* chooseUploadFiles = "Select File to Upload";
inline constexpr const char* uploadFilters =
    "Text File Files (*.txt;*.htm;*.html)|*.txt;*.htm;*.html|Image Files (*.gif,*.bmp,*.ico)|*.gif;*.bmp;*.ico|"
    "Zip (*.zip)|*.zip|All Files (*.*)|*.*";
inline constexpr const char* downloadTo = "Download files to...";
inline constexpr const char* someNotDownloaded = "Some files could not be downloaded";
inline constexpr const char* someNotUploaded = "Some files could not be uploaded";
inline constexpr const char* selectDestination = "You need to select a destination";
inline constexpr const char* confirmDirectory = "Confirm Directory Path and Name";
inline constexpr const char* invalidDirectory = "Invalid directory Name";
inline constexpr const char* cannotCreateDirectory = "Unable to create directory";
inline constexpr const char* renameTo = "Change file name to";
inline constexpr const char* cannotRename = "Unable to rename file to ";
// Rename onto a name the folder already holds: a file is replaced only when
// the user says so; a folder, or a folder onto a file, is refused.
std::string renameReplaceQuestion(const std::string& name, const std::string& folder);
std::string nameInUse(const std::string& name, const std::string& folder, bool isFolder);

std::string uploadQuestion(std::size_t files, const std::string& folder);
// Paths one a line, the first ten of them and how many more there are.
std::string pathList(const std::vector<std::string>& paths);
// Downloads onto local files that are there already; checked files of one name.
std::string replaceLocalFilesQuestion(std::size_t count, const std::string& folder,
                                      const std::vector<std::string>& names);
std::string replaceLocalFileQuestion(const std::string& path);
std::string sameLocalName(const std::string& folder, const std::vector<std::string>& paths);
// The tooltip of a tree item whose download failed.
inline constexpr const char* notDownloaded = "This file could not be downloaded";
// What Delete is about to delete.
std::string deleteQuestion(std::size_t files, std::size_t folders, const std::vector<std::string>& paths);
std::string deleteFolderQuestion(const std::string& location);
std::string cannotDeleteFile(const std::string& name, const std::string& folder);
std::string cannotDeleteFolder(const std::string& name, const std::string& folder);

// The certificate of a server that offers TLS.
std::string trustCertificate(const std::string& hostPort, const std::string& fingerprint);
std::string certificateChanged(const std::string& hostPort, const std::string& fingerprint);
// A server that must encrypt and no longer does, by why it must: its link
// starts with "ftps://", its certificate was trusted before, or it encrypted
// an earlier login; and one that encrypts the connection but not the files.
enum class EncryptionPromise { Link, TrustedCertificate, EarlierLogin };
std::string encryptionMissing(const std::string& hostPort, EncryptionPromise promise);
std::string fileEncryptionMissing(const std::string& hostPort);

// The host key of an SFTP server: one no known_hosts file knows, and one that
// differs from the key known for that server. kind is "ED25519", "RSA", ...
std::string trustHostKey(const std::string& host, int port, const std::string& kind, const std::string& fingerprint);
std::string hostKeyChanged(const std::string& host, int port, const std::string& kind, const std::string& fingerprint);

// round(done / total * 100.1), kept within 0 to 100; 0 for an empty total.
int progressValue(std::uint64_t done, std::uint64_t total);

}  // namespace ftp::texts
