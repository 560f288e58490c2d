// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the account and transfer windows, and the ones built from account details.
#include "ftp/FtpTexts.h"

#include <cmath>

namespace ftp::texts {

// Builds the messages and questions of the FTP windows by joining fixed wording with the names,
// paths and fingerprints passed in. The functions keep no state and show nothing; the caller
// displays the string and acts on the answer. Several texts spell out what Yes, No and Cancel do,
// so wording and caller must change together. Account prompts share accountDetails, and lists of
// paths go through pathList, which keeps a long selection from filling the screen. progressValue
// stands apart and turns two amounts into a percentage.
std::string accountDetails(const SelectedAccount& a) {
    return "User - " + a.user + "\n" + "Account - " + a.name + "\n" + "Link - " + a.link;
}

std::string passwordPrompt(const SelectedAccount& a) { return "Enter password for Account\n" + accountDetails(a); }

std::string confirmAccount(const SelectedAccount& a) {
    return "Is this the account you wish to access?\n" + accountDetails(a);
}

// No still uploads, with the names unchanged; Cancel is the answer that uploads nothing. The
// caller has to tell the two apart.
std::string uploadQuestion(std::size_t files, const std::string& folder) {
    return "You have selected to upload " + std::to_string(files) + " to\n" + folder + "\n" +
           "Do you wish to convert these filenames to lowercase?\n\n" + "Yes - convert names to lowercase\n" +
           "No - do not change filenames\n" + "Cancel - do not upload any files";
}

std::string pathList(const std::vector<std::string>& paths) {
    constexpr std::size_t shown = 10;
    std::string text;
    for (std::size_t i = 0; i < paths.size() && i < shown; ++i) text += paths[i] + "\n";
    // Thirteen paths give ten lines and "... and 3 more"; exactly ten give no such line. Each line
    // ends in a line feed, so callers append their next sentence directly, and an empty list adds
    // nothing.
    if (paths.size() > shown) text += "... and " + std::to_string(paths.size() - shown) + " more\n";
    return text;
}

// The count is printed as given and not compared with names. It tells the user the full number
// even where pathList cuts the list short.
std::string replaceLocalFilesQuestion(std::size_t count, const std::string& folder,
                                      const std::vector<std::string>& names) {
    return std::to_string(count) + " of the files you have selected to download are already in\n" + folder + "\n" +
           pathList(names) + "Do you wish to replace them?\n\n" + "Yes - Replace all of them\n" +
           "No - Ask for each file\n" + "Cancel - Do not download any files";
}

// No skips this one file, while Cancel ends the whole download.
std::string replaceLocalFileQuestion(const std::string& path) {
    return "The file\n" + path + "\nis already there.\nDo you wish to replace it?\n\n" + "Yes - Replace the file\n" +
           "No - Keep it and do not download this one\n" + "Cancel - Stop downloading";
}

std::string sameLocalName(const std::string& folder, const std::vector<std::string>& paths) {
    return "These checked files have the same name, and all of them would be saved in\n" + folder + "\n" +
           pathList(paths) + "Uncheck all but one of each name, then download again.";
}

namespace {
// One alone takes the singular: "1 file", but "0 files" and "2 files".
std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

// A count of zero is left out along with its "and": 2 files and 1 folder give "2 files and 1
// directory", 0 and 1 give "1 directory". At least one count must be nonzero, or the sentence
// names nothing to delete.
std::string deleteQuestion(std::size_t files, std::size_t folders, const std::vector<std::string>& paths) {
    std::string what;
    if (files) what = counted(files, "file", "files");
    if (files && folders) what += " and ";
    if (folders) what += counted(folders, "directory", "directories");
    return "You have selected to delete " + what + ":\n" + pathList(paths) +
           "Are you sure you want to delete them?\n\n" + "Yes - Delete them\n" + "No - Do not delete anything";
}

// No spares this directory alone, while Cancel calls off the whole deletion.
std::string deleteFolderQuestion(const std::string& location) {
    return "You have selected to delete directory\n" + location + "\n" + "But did not mark all files for deletion.\n" +
           "Are you sure you want to delete all files in this directory?\n" + "Yes - Delete all files in Directory\n" +
           "No - Do not delete this directory\n" + "Cancel - Do not delete anything";
}

std::string cannotDeleteFile(const std::string& name, const std::string& folder) {
    return "Unable to delete file \n" + name + "\n" + "From " + folder;
}

std::string cannotDeleteFolder(const std::string& name, const std::string& folder) {
    return "Unable to delete Directory \n" + name + "\n" + "From " + folder;
}

std::string renameReplaceQuestion(const std::string& name, const std::string& folder) {
    return "There is already a file named " + name + " in\n" + folder + "\n" + "Do you want to replace it?\n\n" +
           "Yes - Replace the file\n" + "No - Do not rename";
}

std::string nameInUse(const std::string& name, const std::string& folder, bool isFolder) {
    // The std::string is needed here: the literal and the chosen word are both character pointers,
    // which + cannot join.
    return std::string("There is already a ") + (isFolder ? "directory" : "file") + " named " + name + " in\n" +
           folder + "\n" + "Choose another name.";
}

// The text promises that Yes remembers the certificate, so the caller has to store it for this
// server on that answer.
std::string trustCertificate(const std::string& hostPort, const std::string& fingerprint) {
    return "The server " + hostPort +
           " offers encryption, but its certificate could not be verified.\n\n"
           "SHA-256 fingerprint:\n" +
           fingerprint +
           "\n\nConnect only if this is the fingerprint of your server's certificate.\n"
           "Do you trust this certificate? Yes remembers it for this server.";
}

// A notice without a question, so the user gets no way to accept the new certificate here. It says
// no password was sent, so it fits only a connection stopped before the login.
std::string certificateChanged(const std::string& hostPort, const std::string& fingerprint) {
    return "The certificate of " + hostPort +
           " is not the one you trusted before.\nSomeone may be impersonating the server, so no password was sent.\n\n"
           "SHA-256 fingerprint now shown:\n" +
           fingerprint;
}

std::string encryptionMissing(const std::string& hostPort, EncryptionPromise promise) {
    if (promise == EncryptionPromise::TrustedCertificate)
        return "The server " + hostPort +
               " no longer offers encryption, although you trusted its certificate before.\n"
               "Someone may be impersonating the server, so no password was sent.";
    if (promise == EncryptionPromise::EarlierLogin)
        return "The server " + hostPort +
               " no longer offers encryption, although it encrypted the connection before.\n"
               "Someone may be impersonating the server, so no password was sent.";
    return "The server " + hostPort +
           " does not offer encryption, although its link starts with ftps://.\n"
           "No password was sent.";
}

// Unlike encryptionMissing, this text says the password has already gone out, encrypted. It fits a
// refusal that comes after the login and before any file is moved.
std::string fileEncryptionMissing(const std::string& hostPort) {
    return "The server " + hostPort +
           " encrypts the connection but refuses to encrypt the files moved through it.\n"
           "The password was sent encrypted; no file was moved.";
}

// The port is written out in words, so an IPv6 host needs no brackets here. The kind opens the
// fingerprint line, as in "ED25519 key fingerprint:".
std::string trustHostKey(const std::string& host, int port, const std::string& kind, const std::string& fingerprint) {
    return "The SSH server " + host + ", port " + std::to_string(port) +
           ", is not known yet: none of your known_hosts files lists its key.\n\n" + kind + " key fingerprint:\n" +
           fingerprint +
           "\n\nConnect only if this is the fingerprint of your server's host key.\n"
           "Do you trust this server? Yes remembers its key in Orvel's known_hosts file.";
}

// Offers no Yes: the user has to remove the old key from the known_hosts file by hand. The text
// holds only if the key is compared before anything such as the password is sent.
std::string hostKeyChanged(const std::string& host, int port, const std::string& kind, const std::string& fingerprint) {
    return "The identity of the SSH server " + host + ", port " + std::to_string(port) +
           ", has changed: it shows a key that is not the one known for it.\n"
           "Someone may be impersonating the server, so nothing was sent to it, not even the password.\n\n" +
           kind + " key fingerprint now shown:\n" + fingerprint +
           "\n\nIf the server's key really was replaced, remove its old key from the known_hosts file.";
}

int progressValue(std::uint64_t done, std::uint64_t total) {
    if (total == 0) return 0;
    // Both amounts become double first, as integer division would give 0 until the end. 1 of 2
    // gives 50.05 and so 50; 994 of 1000 gives 99.4994 and so 99; 995 of 1000 gives 99.5995 and
    // already shows 100. A done above total is cut to 100, and that happens before the cast,
    // because converting a double too large for int is undefined.
    const double value = std::round(static_cast<double>(done) / static_cast<double>(total) * 100.1);
    return value < 0 ? 0 : value > 100 ? 100 : static_cast<int>(value);
}

}  // namespace ftp::texts
