/*
 * Draws nodes into an off-screen texture and shows the result through a sprite. A begin call saves
 * the renderer's view rect and pushes this object's command group, nodes visited next queue into
 * that group, and end pops it and renders the queue into the texture. The clear settings, the
 * saved view rect and the renderer are kept in fields between the two calls, so each begin needs
 * its end. Saving reads the finished pixels back, writes the file at once and reports through the
 * scheduler.
 */
#include "engine/scene/RenderTexture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Gives the text after the last dot in lower case: "Shot.JPG" becomes "jpg", while a name with no
// dot gives an empty string.
std::string lowerExtension(const std::string& name) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string ext = name.substr(dot + 1);
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast
    // to unsigned char first.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format,
                                     unsigned int depthStencilFormat) {
    return create(width, height, format, depthStencilFormat, 1.f);
}

RenderTexture* RenderTexture::create(int width, int height, Texture2D::PixelFormat format,
                                     unsigned int depthStencilFormat, float resolution) {
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(width, height, format, depthStencilFormat, resolution)) {
        rt->autorelease();
        return rt;
    }
    // A failed init may already have stored the texture; the destructor releases it.
    delete rt;
    return nullptr;
}

// Destroying the object between begin and end still pops its group and restores the view rect, so
// the renderer is not left queueing into a group whose owner is gone. What was queued is not
// rendered.
RenderTexture::~RenderTexture() {
    if (_drawing && _drawingRenderer) {
        _drawingRenderer->popGroup();
        _drawingRenderer->setViewRect(_savedViewRect);
    }
    safeRelease(_sprite);
    safeRelease(_texture);
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, Texture2D::PixelFormat format,
                                           unsigned int depthStencilFormat, float resolution) {
    if (width <= 0 || height <= 0) {
        log("RenderTexture: bad size %d x %d", width, height);
        return false;
    }
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(resolution > 0.f && resolution <= 1.f)) {
        log("RenderTexture: bad resolution %g", static_cast<double>(resolution));
        return false;
    }
    if (!Node::init()) return false;
    float scale = Texture2D::getContentScaleFactor();
    scale *= resolution;
    // Points become whole pixels, never fewer than one. With a content scale of 2 and a resolution
    // of 0.25, 101 points give 50.5, rounded to 51 pixels; 1 point gives 0.5, rounded to 1.
    const int pixelsWide = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int pixelsHigh = std::max(1, static_cast<int>(std::lround(height * scale)));
    auto* texture = new Texture2D();
    // The content size is passed in points apart from the pixel size, so the rounding above does
    // not change the size that nodes and the sprite work with.
    if (!texture->initWithData(nullptr, 0, format, pixelsWide, pixelsHigh,
                               Size(static_cast<float>(width), static_cast<float>(height)))) {
        texture->release();
        return false;
    }
    // Takes over the reference from new, so there is no retain here; the destructor gives it back.
    _texture = texture;
    _pixelFormat = texture->getPixelFormat();
    _depthStencilFormat = depthStencilFormat;
    Sprite* sprite = Sprite::createWithTexture(_texture);
    if (!sprite) return false;
    setSprite(sprite);
    return true;
}

void RenderTexture::setSprite(Sprite* sprite) {
    if (sprite == _sprite) return;
    // The new sprite is retained before the old one is released, in case the old one holds the
    // last other reference to it. Null is accepted and leaves only the children to be visited.
    safeRetain(sprite);
    safeRelease(_sprite);
    _sprite = sprite;
}

void RenderTexture::begin() { beginWithClearFlags(RenderTargetClear()); }

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    RenderTargetClear clear;
    clear.clearColor = true;
    clear.color = Color4F(r, g, b, a);
    beginWithClearFlags(clear);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    RenderTargetClear clear;
    clear.clearColor = true;
    clear.color = Color4F(r, g, b, a);
    clear.clearDepth = true;
    clear.depth = depthValue;
    beginWithClearFlags(clear);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
    RenderTargetClear clear;
    clear.clearColor = true;
    clear.color = Color4F(r, g, b, a);
    clear.clearDepth = true;
    clear.depth = depthValue;
    clear.clearStencil = true;
    clear.stencil = stencilValue;
    beginWithClearFlags(clear);
}

void RenderTexture::beginWithClearFlags(const RenderTargetClear& clear) {
    SceneContext* context = SceneContext::current();
    Renderer* renderer = context ? context->getRenderer() : nullptr;
    if (!renderer || !_texture) return;
    // The earlier drawing has to end before the fields below are overwritten. Otherwise its clear
    // settings would be lost and the view rect saved next would be the texture's area instead of
    // the outer one.
    if (_drawing) {
        log("RenderTexture: begin while already drawing; the earlier begin is ended first");
        end();
    }
    _clear = clear;
    _drawing = true;
    // Remembered so that end pops the group from the same renderer it was pushed on, even if
    // another context is installed in between.
    _drawingRenderer = renderer;
    // While drawing into the texture, what is seen is the texture's own area.
    _savedViewRect = renderer->getViewRect();
    renderer->setViewRect(Rect(Vec2::ZERO, _texture->getContentSize()));
    renderer->pushGroup(_groupCommand.getRenderQueueID());
}

void RenderTexture::end() {
    // An end without a begin, or after a begin that found no renderer or texture, does nothing.
    if (!_drawing || !_drawingRenderer) return;
    Renderer* renderer = _drawingRenderer;
    // The state is reset before the renderer is called, so isDrawing is already false while the
    // queue is rendered.
    _drawing = false;
    _drawingRenderer = nullptr;
    renderer->popGroup();
    renderer->setViewRect(_savedViewRect);
    renderer->renderQueueToTarget(_groupCommand.getRenderQueueID(), _texture, _clear);
}

// Renders a group with no nodes in it, which leaves just the clear. Called between begin and end,
// it first finishes the drawing in progress, and the later end then has nothing to do.
void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

Image* RenderTexture::newImage() const {
    if (!_texture) return nullptr;
    // The read-back is RGBA8888 whatever format the texture was created with, and the image is
    // measured in pixels, not points.
    std::vector<uint8_t> pixels = _texture->getRGBA8888Data();
    auto* image = new Image();
    if (!image->initWithRawData(pixels.data(), pixels.size(), _texture->getPixelsWide(), _texture->getPixelsHigh())) {
        image->release();
        return nullptr;
    }
    image->autorelease();
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA, const SaveCallback& callback) {
    const std::string ext = lowerExtension(fileName);
    // Any other extension, or none, selects PNG, so "shot.gif" receives PNG data under that name.
    const Image::Format format = (ext == "jpg" || ext == "jpeg") ? Image::Format::JPG : Image::Format::PNG;
    return saveToFile(fileName, format, isRGBA, callback);
}

bool RenderTexture::saveToFile(const std::string& fileName, Image::Format format, bool isRGBA,
                               const SaveCallback& callback) {
    std::string fullPath;
    bool ok = false;
    if (fileName.empty()) {
        log("RenderTexture: saveToFile without a file name");
    } else if (format != Image::Format::PNG && format != Image::Format::JPG) {
        log("RenderTexture: saveToFile supports PNG and JPEG only");
    } else if (Image* image = newImage()) {
        const std::string path = FileUtils::getInstance()->getWritablePath() + fileName;
        std::vector<unsigned char> bytes;
        // isRGBA matters to the PNG encoder only.
        const bool encoded =
            format == Image::Format::JPG ? image->encodeJPEG(bytes) : image->encodePNG(bytes, isRGBA);
        if (encoded && FileUtils::getInstance()->writeDataToFile(bytes, path)) {
            fullPath = path;
            ok = true;
        } else {
            log("RenderTexture: cannot write \"%s\"", path.c_str());
        }
    }
    // The caller hears back on a later frame, as after a real GPU read-back.
    retain();
    // The callback is copied because the caller's object may be gone when the function runs. The
    // task is scheduled after a failure and without a callback too, since it also holds the
    // release that balances the retain above.
    SaveCallback done = callback;
    getScheduler()->performFunctionInMainThread([this, done, fullPath]() {
        if (done) done(this, fullPath);
        // Comes last because it may drop the final reference and destroy this object.
        release();
    });
    return ok;
}

void RenderTexture::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible || !renderer) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The sprite is not among the children, so it is visited explicitly, ahead of them and with
    // the same transform and flags.
    if (_sprite) _sprite->visit(renderer, getModelViewTransform(), flags);
    sortAllChildren();
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->visit(renderer, getModelViewTransform(), flags);
}

}  // namespace engine
