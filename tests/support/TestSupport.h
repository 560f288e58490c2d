// Test helpers without Qt: temporary folders, file bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>

// A temporary folder removed with everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Ends with "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// Runs fn in a child process that, when started as root, first drops to the
// nobody user so that permission checks apply. Gives back what fn returned;
// nothing when the child could not be run that way.
std::optional<bool> withoutPrivileges(const std::function<bool()>& fn);
