#pragma once

#include <string>
#include <vector>

namespace testsupport {

/// A fresh directory under the system's temporary folder ("pennivo-<tag>-XXXXXX"), removed
/// with everything in it when the object goes.
class TempDir {
public:
    /// `tag` names the directory after the tests that use it (handy when one is left behind).
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The directory, without a trailing "/" ("" when it could not be made).
    const std::string& path() const { return _path; }
    /// The directory with a trailing "/", as the engine's writable path is ("" when it could
    /// not be made).
    std::string folder() const { return _path.empty() ? _path : _path + "/"; }
    /// `path()` + "/" + `relative`.
    std::string operator/(const std::string& relative) const { return _path + "/" + relative; }

    /// Writes `content` to `relative`, creating its folders; returns the full path ("" and
    /// nothing written when the directory could not be made).
    std::string write(const std::string& relative, const std::string& content) const;

    /// Names of the entries directly inside `relative` ("" for the directory itself), sorted.
    std::vector<std::string> entries(const std::string& relative = "") const;

private:
    std::string _path;
};

}  // namespace testsupport
