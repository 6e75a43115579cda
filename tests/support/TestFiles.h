#pragma once

#include <string>
#include <vector>

namespace testsupport {

/// A whole file as bytes in a string ("" when it is missing).
std::string readFile(const std::string& path);
/// A whole file as bytes (empty when it is missing).
std::vector<unsigned char> readBytes(const std::string& path);

/// Writes `content` to `path` (its folder must exist), replacing what was there.
void writeFile(const std::string& path, const std::string& content);
void writeFile(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace testsupport
