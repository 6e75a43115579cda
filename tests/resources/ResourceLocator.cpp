/*
 * Turns a resource name into a file by trying candidates in a fixed order; reading and the folder
 * check both build on resolve(), so they agree on which file wins.
 */
#include "ResourceLocator.h"

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// searchPaths_ is built from the member root_, which is declared first and so already holds the
// path moved out of the parameter.
ResourceLocator::ResourceLocator(fs::path root, std::string folder)
    : root_(std::move(root)), folder_(std::move(folder)),
      searchPaths_{root_ / "PVResources", root_} {}

fs::path ResourceLocator::resolve(const std::string& name) const {
    for (const fs::path& base : searchPaths_) {
        for (const fs::path& candidate : {base / folder_ / name, base / name}) {
            // With an error code, a failed file query counts as "not found" instead of throwing.
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec))
                return candidate;
        }
    }
    return {};
}

std::string ResourceLocator::read(const std::string& name) const {
    const fs::path path = resolve(name);
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool ResourceLocator::resolvesInResolutionFolder(const std::string& name) const {
    const fs::path path = resolve(name);
    if (path.empty())
        return false;
    for (const fs::path& base : searchPaths_) {
        if (path == base / folder_ / name)
            return true;
    }
    return false;
}
