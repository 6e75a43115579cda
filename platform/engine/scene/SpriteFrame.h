#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

/// A rectangle of a texture that a sprite shows: the rect (points, from the texture's
/// top-left corner), whether the rect is stored rotated 90° clockwise, the offset of the
/// trimmed rect's centre from the untrimmed picture's centre (points, y up), and the
/// untrimmed size. The texture is retained.
class SpriteFrame : public Ref {
public:
    /// A frame of a picture file (loaded through the texture cache); null when missing.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    /// A frame of a texture; null for a null texture.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    ~SpriteFrame() override;

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);

    Texture2D* getTexture() const { return _texture; }
    /// Replaces the texture (retained).
    void setTexture(Texture2D* texture);
    /// The rect in points.
    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& rect);
    /// The rect in texture pixels.
    Rect getRectInPixels() const;
    bool isRotated() const { return _rotated; }
    void setRotated(bool rotated) { _rotated = rotated; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& offset) { _offset = offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& size) { _originalSize = size; }

    /// A copy sharing the texture (autoreleased).
    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;

    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
