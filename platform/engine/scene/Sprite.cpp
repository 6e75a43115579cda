/*
 * Draws a texture, or a rectangle of it, as one coloured quad. The factories pass an init method
 * to build, and the successful init paths meet in the three-argument initWithTexture, which sets
 * up the node, takes the texture and lays out the quad. Later changes of texture, frame, rect or
 * flip go through setVertexAndTextureCoords, which derives corners and texture coordinates from
 * the stored rect, offset and flags. Drawing refreshes the colours and queues a command that
 * points at the sprite's own quad.
 */
#include "engine/scene/Sprite.h"

#include <cstdio>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {

// The area is in the texture's content size, not in pixels; a null texture gives an empty rect.
Rect fullRect(Texture2D* texture) {
    return texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
}

}  // namespace

Sprite* Sprite::create() {
    return build([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return build([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return build([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return build([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return build([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return build([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return build([&](Sprite* s) { return s->initWithSpriteFrameName(name); });
}

Sprite::Sprite() = default;

Sprite::~Sprite() {
    safeRelease(_spriteFrame);
    safeRelease(_texture);
}

// Succeeds without a texture, unlike initWithTexture(nullptr). Such a sprite has zero size and
// draw skips it until it gets a picture.
bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) {
        log("Sprite: empty file name");
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, fullRect(texture));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) {
        log("Sprite: empty file name");
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite: no texture");
        return false;
    }
    return initWithTexture(texture, fullRect(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Flips and offsets are reset before setTextureRect, because the layout it triggers reads
    // them.
    _flippedX = _flippedY = false;
    _offsetPosition = Vec2::ZERO;
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    assignTexture(texture);
    // No trimming is known at this point, so the rect's own size serves as the untrimmed size.
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: no sprite frame");
        return false;
    }
    if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
    // The init above treats the rect as untrimmed; this second step retains the frame and applies
    // its offset and original size.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    // An unknown name fails the init, so no sprite is created.
    return frame ? initWithSpriteFrame(frame) : false;
}

void Sprite::assignTexture(Texture2D* texture) {
    if (texture != _texture) {
        // Retain comes before release so that the new texture survives if the old one held the
        // last other reference to it.
        safeRetain(texture);
        safeRelease(_texture);
        _texture = texture;
    }
    // Runs even when the texture is unchanged, so the blend function follows its current alpha
    // mode.
    updateBlendFunc();
}

void Sprite::setTexture(Texture2D* texture) {
    assignTexture(texture);
    safeRelease(_spriteFrame);
    // The offset belonged to the previous frame and must be cleared before the layout below, or
    // the whole texture would be drawn shifted.
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    setTextureRect(fullRect(texture), false, fullRect(texture).size);
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    // A failed load keeps the current picture.
    if (texture) setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// The rect's size is given unrotated even when the atlas stores it turned. The untrimmed size
// becomes the content size, which has to be set before the layout reads it.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    _rect = rect;
    setContentSize(untrimmedSize);
    setVertexAndTextureCoords();
}

void Sprite::setVertexAndTextureCoords() {
    const Size& size = getContentSize();
    // Where the trimmed rect lies inside the untrimmed box, mirrored when flipped.
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relative.x = -relative.x;
    if (_flippedY) relative.y = -relative.y;
    // The offset runs from centre to centre, and this turns it into the rect's lower-left corner.
    // A 60 × 40 rect in a 100 × 80 box with offset (5, -10) starts at (5 + 20, -10 + 20) = (25,
    // 10) and spans x 25 to 85. Flipped in x it starts at -5 + 20 = 15 and spans 15 to 75, the
    // mirror image within the box.
    _offsetPosition.x = relative.x + (size.width - _rect.size.width) / 2.f;
    _offsetPosition.y = relative.y + (size.height - _rect.size.height) / 2.f;

    const float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec2(x1, y1);
    _quad.br.vertices = Vec2(x2, y1);
    _quad.tl.vertices = Vec2(x1, y2);
    _quad.tr.vertices = Vec2(x2, y2);

    // The divisors stay 1 without a usable texture size, which avoids dividing by zero.
    float atlasW = 1.f, atlasH = 1.f;
    if (_texture && _texture->getContentSize().width > 0.f && _texture->getContentSize().height > 0.f) {
        atlasW = _texture->getContentSize().width;
        atlasH = _texture->getContentSize().height;
    }
    // A rotated rect is stored turned 90° clockwise: it spans height × width in the atlas.
    const float storedW = _rectRotated ? _rect.size.height : _rect.size.width;
    // A rotated 60 × 40 rect at (10, 20) covers x 10 to 50 and y 20 to 80 of the atlas. In a 100 ×
    // 200 atlas that gives left 0.1, right 0.5, top 0.1 and bottom 0.4.
    const float storedH = _rectRotated ? _rect.size.width : _rect.size.height;
    float left = _rect.origin.x / atlasW, right = (_rect.origin.x + storedW) / atlasW;
    float top = _rect.origin.y / atlasH, bottom = (_rect.origin.y + storedH) / atlasH;
    if (!_rectRotated) {
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        // Texture coordinates grow downwards while node coordinates grow upwards, so the lower
        // corners take the bottom value.
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    } else {
        // Moving right across the sprite means moving down the stored picture, and moving up means
        // moving right in it. A horizontal flip therefore swaps top and bottom, and a vertical one
        // left and right.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    }
    updateColor();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Null is ignored and the current picture stays.
    if (!frame) return;
    if (frame != _spriteFrame) {
        frame->retain();
        safeRelease(_spriteFrame);
        _spriteFrame = frame;
    }
    assignTexture(frame->getTexture());
    // Has to precede setTextureRect, whose layout places the trimmed rect by this offset.
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame) setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // A sprite set up from a plain texture has no frame yet, so one is built from its current
    // state on first request. It is retained to match the release in the destructor. Without a
    // texture the result is null.
    if (!_spriteFrame && _texture) {
        _spriteFrame = SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffsetPositionFromCenter,
                                                      getContentSize());
        safeRetain(_spriteFrame);
    }
    return _spriteFrame;
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    // Compares what the frames describe, not their addresses, so a separate frame object with
    // equal values also matches. The original size is not compared.
    return frame->getTexture() == _texture && frame->getRect() == _rect && frame->isRotated() == _rectRotated &&
           frame->getOffset() == _unflippedOffsetPositionFromCenter;
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    // The flip lives in the corner positions and texture coordinates, so both are rebuilt; the
    // flag itself survives a change of frame.
    setVertexAndTextureCoords();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    setVertexAndTextureCoords();
}

void Sprite::updateColor() {
    const Color3B& c = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    Color4B color(c.r, c.g, c.b, opacity);
    // Premultiplied textures need the tint scaled by the opacity as well: red 200 at opacity 128
    // becomes 200 * 128 / 255 = 100, rounded down. This has to agree with the choice in
    // updateBlendFunc, or translucent sprites come out too bright or too dark.
    if (_texture && _texture->hasPremultipliedAlpha()) {
        color.r = static_cast<uint8_t>(color.r * opacity / 255);
        color.g = static_cast<uint8_t>(color.g * opacity / 255);
        color.b = static_cast<uint8_t>(color.b * opacity / 255);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = color;
}

void Sprite::updateBlendFunc() {
    _blendFunc = (_texture && _texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                 : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!renderer || !_texture || _rect.size.width <= 0.f || _rect.size.height <= 0.f) return;
    // Culling tests the whole untrimmed box, not just the trimmed rect.
    if (!renderer->checkVisibility(transform, getContentSize())) return;
    // Done on each draw so that a changed displayed colour or opacity reaches the quad without a
    // new layout.
    updateColor();
    // The quad and the command are members, so the addresses handed over stay valid after draw
    // returns, for as long as the sprite lives.
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, &_quad, 1, transform, flags);
    renderer->addCommand(&_quadCommand);
}

std::string Sprite::getDescription() const {
    char buffer[160];
    // A sprite without a texture reports texture ID 0.
    std::snprintf(buffer, sizeof buffer, "<Sprite | Tag = %d, TextureID = %u>", getTag(),
                  _texture ? _texture->getName() : 0u);
    return buffer;
}

}  // namespace engine
