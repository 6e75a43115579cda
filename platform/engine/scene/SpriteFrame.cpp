/*
 * Builds sprite frames, ref-counted records that tie a rectangle in points to a retained texture.
 * Each factory, and clone too, funnels into the five-argument createWithTexture, so the
 * null-texture check in initWithTexture covers them all. The short forms describe an untrimmed
 * picture: not rotated, zero offset, original size equal to the rect's.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return nullptr;
    return createWithTexture(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    auto* frame = new SpriteFrame();
    // Autorelease is reached only after a successful init; a frame that failed is deleted
    // directly, with _texture still null.
    if (frame->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        frame->autorelease();
        return frame;
    }
    delete frame;
    return nullptr;
}

SpriteFrame::~SpriteFrame() { safeRelease(_texture); }

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    if (!texture) {
        log("SpriteFrame: no texture");
        return false;
    }
    setTexture(texture);
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    // The new texture is retained before the old one is let go, and _texture is switched last.
    safeRetain(texture);
    safeRelease(_texture);
    _texture = texture;
}

void SpriteFrame::setRect(const Rect& rect) { _rect = rect; }

Rect SpriteFrame::getRectInPixels() const {
    // With no usable content size there is no ratio to divide by, so the rect comes back in
    // points.
    if (!_texture || _texture->getContentSize().width <= 0.f || _texture->getContentSize().height <= 0.f)
        return _rect;
    // A texture 200 pixels wide and 100 points wide gives sx = 2, so x = 10 becomes 20.
    float sx = _texture->getPixelsWide() / _texture->getContentSize().width;
    float sy = _texture->getPixelsHigh() / _texture->getContentSize().height;
    return Rect(_rect.origin.x * sx, _rect.origin.y * sy, _rect.size.width * sx, _rect.size.height * sy);
}

SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(_texture, _rect, _rotated, _offset, _originalSize);
}

}  // namespace engine
