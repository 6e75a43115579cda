#pragma once

#include <string>

namespace testsupport {

/// Content scale at which the game shows its "resources-iphonehd" pictures on its
/// 720 × 960 frame of 384 × 512 points.
constexpr float kShippedContentScale = 1.875f;

/// Finds resources the way the game does: the shipped resource folder as the root,
/// "PVResources" as the only search path, "resources-iphonehd" as the only resolution folder.
void useShippedResources();

/// Points the writable path at `path` and drops the settings instance, so the next
/// `UserDefault::getInstance()` reads (and writes) the settings file there.
void useWritableDirectory(const std::string& path);

/// Empties the sprite-frame cache, the texture cache and the font resolver, so no picture,
/// frame or font of an earlier test is found.
void clearEngineCaches();

}  // namespace testsupport
