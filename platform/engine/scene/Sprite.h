#pragma once

#include <string>

#include "engine/render/QuadCommand.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

/// A node that shows a rectangle of a texture. Anchor (0.5, 0.5); content size = the
/// rect's untrimmed size in points. Creating from a file ends in the virtual
/// `initWithTexture(texture, rect)`, so a subclass that overrides it sees every form.
/// The texture is retained. Draws one quad command per visit (when on screen).
class Sprite : public Node {
public:
    /// An empty sprite (no texture, zero size).
    static Sprite* create();
    /// A sprite of a whole picture file; null (and a log line) when missing or undecodable.
    static Sprite* create(const std::string& filename);
    /// A sprite of a rect (points) of a picture file.
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// A sprite of a frame of the sprite-frame cache; null when there is no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);

    /// Shows the whole of `texture`: the rect and the content size become the texture's size.
    virtual void setTexture(Texture2D* texture);
    /// Same with a picture file (through the texture cache); a missing file changes nothing.
    virtual void setTexture(const std::string& filename);
    virtual Texture2D* getTexture() const { return _texture; }

    /// Shows `rect` (points) of the texture; the content size becomes the rect's size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    /// Where the trimmed rect sits inside the content box (points).
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    /// Shows a frame (texture, rect, offset, untrimmed size); the frame is retained.
    virtual void setSpriteFrame(SpriteFrame* frame);
    /// Shows a frame of the sprite-frame cache; an unknown name changes nothing.
    virtual void setSpriteFrame(const std::string& name);
    /// The frame shown (made from the texture and rect when none was set).
    virtual SpriteFrame* getSpriteFrame() const;
    /// Whether `frame` is what the sprite shows.
    bool isFrameDisplayed(SpriteFrame* frame) const;

    virtual void setFlippedX(bool flipped);
    virtual void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    /// The quad in node space with the current colours.
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;
    std::string getDescription() const override;

protected:
    Sprite();

    /// Refreshes the quad's vertex colours from the displayed colour and opacity.
    void updateColor() override;
    void updateBlendFunc();
    void setVertexAndTextureCoords();
    void assignTexture(Texture2D* texture);

    /// new + `init(sprite)` + autorelease; null when init fails.
    template <typename Init>
    static Sprite* build(Init init) {
        auto* sprite = new Sprite();
        if (init(sprite)) {
            sprite->autorelease();
            return sprite;
        }
        delete sprite;
        return nullptr;
    }

    Texture2D* _texture = nullptr;
    mutable SpriteFrame* _spriteFrame = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    bool _flippedX = false;
    bool _flippedY = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    V3F_C4B_T2F_Quad _quad;
    QuadCommand _quadCommand;
};

}  // namespace engine
