#pragma once

#include <functional>
#include <string>

#include "engine/render/GroupCommand.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;
class Sprite;

/// An off-screen picture that nodes are drawn into.
///
/// Its size is in points; the texture has points × the content scale factor pixels and a
/// content size of exactly the requested points, so its sprite has the requested size at
/// any scale. Drawing is synchronous: `begin…`, then `visit` nodes (with the director's
/// renderer), then `end` renders them into the texture before it returns. The texture is
/// stored upright, so its sprite (and any plain sprite of the texture) shows it unflipped.
/// The render texture draws its sprite (not a child; anchor (0.5, 0.5) at the node's origin).
class RenderTexture : public Node {
public:
    /// Depth-stencil format of a combined 24-bit depth and 8-bit stencil buffer (GL enum).
    static constexpr unsigned int DEPTH24_STENCIL8 = 0x88F0;

    /// A render texture of `width` × `height` points; null for a size ≤ 0.
    static RenderTexture* create(int width, int height,
                                 Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888,
                                 unsigned int depthStencilFormat = 0);
    /// The same, stored at `resolution` times the pixels a point has at the content scale
    /// (1 = full; a picture that is blurred anyway needs far fewer pixels). Its content size
    /// is still the requested points, so what is drawn into it lands where it would at full
    /// resolution and its sprite has the same size. Null for a size ≤ 0 or a resolution
    /// that is not in (0, 1].
    static RenderTexture* create(int width, int height, Texture2D::PixelFormat format,
                                 unsigned int depthStencilFormat, float resolution);
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                unsigned int depthStencilFormat, float resolution = 1.f);

    /// Starts drawing into the texture (nothing is cleared).
    virtual void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    /// Renders what was visited since `begin` into the texture.
    virtual void end();
    /// Clears the texture now (outside begin/end).
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return _drawing; }

    Sprite* getSprite() const { return _sprite; }
    void setSprite(Sprite* sprite);
    Texture2D* getTexture() const { return _texture; }
    unsigned int getDepthStencilFormat() const { return _depthStencilFormat; }

    /// The pixels as a picture (autoreleased; null when there are none).
    Image* newImage() const;

    /// Called after a save with the render texture and the file's full path ("" on failure).
    using SaveCallback = std::function<void(RenderTexture*, const std::string&)>;
    /// Encodes the texture (PNG with or without alpha, or JPEG) into `fileName` inside the
    /// writable directory. The file is written now; `callback` runs on a later frame. The
    /// render texture is kept alive until then. False (callback still called later, with
    /// "") when the name is empty or the file cannot be written.
    bool saveToFile(const std::string& fileName, Image::Format format, bool isRGBA = true,
                    const SaveCallback& callback = nullptr);
    /// Same, the format taken from the extension (".png", ".jpg", ".jpeg").
    bool saveToFile(const std::string& fileName, bool isRGBA = true, const SaveCallback& callback = nullptr);

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    RenderTexture() = default;
    void beginWithClearFlags(const RenderTargetClear& clear);

    Texture2D* _texture = nullptr;
    Sprite* _sprite = nullptr;
    Texture2D::PixelFormat _pixelFormat = Texture2D::PixelFormat::RGBA8888;
    unsigned int _depthStencilFormat = 0;
    bool _drawing = false;
    Renderer* _drawingRenderer = nullptr;
    Rect _savedViewRect;
    RenderTargetClear _clear;
    GroupCommand _groupCommand;
};

}  // namespace engine
