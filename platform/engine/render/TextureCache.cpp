/*
 * Keeps loaded textures in one table, so a repeated request for a key gets the same object. Files
 * are entered under their resolved full path, in-memory images under the key the caller gives.
 * Lookup and removal by key try the literal string first, then the resolved path. The table owns
 * the reference that comes with `new`; returned pointers add none, so a caller keeping a texture
 * past its removal needs its own reference.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TextureCache: empty file name");
        return nullptr;
    }
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("TextureCache: no file \"%s\"", path.c_str());
        return nullptr;
    }
    // Searching by resolved path lets different spellings of one file share an entry, and a hit
    // skips decoding.
    auto it = _textures.find(fullPath);
    if (it != _textures.end()) return it->second;
    Image image;
    if (!image.initWithImageFile(fullPath)) {
        log("TextureCache: cannot load \"%s\"", path.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(&image)) {
        // The texture is not in the table yet, so this drops the creation reference.
        texture->release();
        return nullptr;
    }
    texture->setPath(fullPath);
    _textures[fullPath] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    auto it = _textures.find(key);
    // On a hit `image` is ignored, even if its pixels differ from the cached ones.
    if (it != _textures.end()) return it->second;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    texture->setPath(key);
    _textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    it = _textures.find(keyFor(key));
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(keyFor(key));
    if (it == _textures.end()) return;
    it->second->release();
    _textures.erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the table's own reference; at 2 or more someone else still holds the
        // texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            // Erasing invalidates this iterator, so the loop continues from the one `erase`
            // returns.
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // Textures referenced elsewhere outlive this; they only leave the table.
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

}  // namespace engine
