#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

/// Named sprite frames, most of them from sprite-sheet property lists.
///
/// A sheet is an XML plist with a "frames" dict (name → frame) and a "metadata" dict whose
/// "textureFileName" (or "realTextureFileName") names the picture, relative to the plist's
/// folder (default: the plist's name with ".png"). A frame is either a rect text
/// "{{x,y},{w,h}}" or a dict in one of these forms (values in texture pixels, rects from
/// the top-left corner):
/// - format 0: "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight";
/// - formats 1–2: "frame" (rect), "offset" (point), "rotated" (flag), "sourceSize" (size);
/// - format 3: "textureRect", "spriteOffset", "textureRotated", "spriteSourceSize", "aliases".
/// The cache retains each frame; a frame that something else still holds (a running
/// animation) survives its removal from the cache. Main thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    /// Loads a sheet and its texture (shared through the texture cache). Loading a sheet
    /// again is harmless. False and a log line for a missing or corrupt sheet or picture.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// Same with the texture file given.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    /// Same with the texture given.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    /// Whether the sheet's frames are loaded.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    /// Adds (or replaces) one frame under `name` (retained).
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    /// The frame named `name`, or null and a log line.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    /// Removes the frames that a sheet added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    /// Removes the frames nothing else holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

private:
    SpriteFrameCache() = default;
    bool addFrames(const std::string& fullPlist, const ValueMap& dict, Texture2D* texture);
    std::string keyFor(const std::string& plist) const;
    bool isFullyLoaded(const std::string& fullPlist) const;

    std::unordered_map<std::string, SpriteFrame*> _frames;
    std::unordered_map<std::string, std::string> _aliases;
    std::unordered_map<std::string, std::vector<std::string>> _framesByFile;
    /// Frames taken out of the cache so far; only a removal can leave a sheet incomplete.
    uint64_t _removals = 0;
    /// Per sheet, the count of removals when all its frames were last found in the cache.
    mutable std::unordered_map<std::string, uint64_t> _completeAtRemovals;
};

}  // namespace engine
