#pragma once

#include <string>
#include <unordered_map>

#include "engine/render/Texture2D.h"

namespace engine {

class Image;

/// Textures loaded from files, shared by full path. The cache keeps one reference to each;
/// `removeUnusedTextures` drops those nobody else holds. Main thread only.
class TextureCache {
public:
    /// The process-wide cache.
    static TextureCache* getInstance();

    /// The texture of a picture file (loaded once, then shared); null and a log line when
    /// the file is missing or does not decode.
    Texture2D* addImage(const std::string& path);
    /// A texture made from `image`, cached under `key`; an existing entry is returned as is.
    Texture2D* addImage(Image* image, const std::string& key);
    /// The cached texture for a file name or key, or null.
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    /// Drops every texture whose only owner is the cache.
    void removeUnusedTextures();
    void removeAllTextures();
    /// Number of cached textures.
    size_t getTextureCount() const { return _textures.size(); }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;

    std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace engine
