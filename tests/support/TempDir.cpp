/*
 * Owns a uniquely named temporary directory for the life of the object. If it cannot be made,
 * `_path` stays empty, and both the destructor and `write` check for that before touching the
 * disk.
 */
#include "TempDir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "TestFiles.h"

namespace testsupport {

TempDir::TempDir(const std::string& tag) {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / ("pennivo-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy
    // of the pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) _path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code form does not throw on a file system error, which matters inside a
    // destructor.
    if (!_path.empty()) std::filesystem::remove_all(_path, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& content) const {
    if (_path.empty()) return "";  // never write next to the root folder
    std::string full = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    writeFile(full, content);
    return full;
}

std::vector<std::string> TempDir::entries(const std::string& relative) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(relative.empty() ? _path : *this / relative)) {
        names.push_back(entry.path().filename().string());
    }
    // The directory iterator's order is unspecified, so sorting lets tests compare the list
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testsupport
