#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Finds a resource the way the engine's file utilities do: for each search
// path in order ("PVResources" under the resource root, then the root
// itself) try <path>/<resolution folder>/<name>, then <path>/<name>.
class ResourceLocator {
public:
    // root: the resource directory; folder: "resources-iphonehd" or "resources-ipadhd".
    ResourceLocator(std::filesystem::path root, std::string folder);

    // Full path of the first existing candidate, or an empty path when none exists.
    std::filesystem::path resolve(const std::string& name) const;

    // Whole file read through resolve(); empty when the file is missing.
    std::string read(const std::string& name) const;

    // True when the name resolves to a file inside the resolution folder of a search path.
    bool resolvesInResolutionFolder(const std::string& name) const;

    const std::string& folder() const { return folder_; }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::string folder_;
    std::vector<std::filesystem::path> searchPaths_;
};
