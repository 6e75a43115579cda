#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Image;

/// A picture ready for drawing. Pixels live in memory in the texture's pixel format (rows
/// top first), so a GL backend uploads them when it first draws the texture (and again
/// when `getContentVersion` changes) and tests can read them back. A backend that keeps
/// the pixels on the GPU may free the copy in memory (`releasePixels`); reading the pixels
/// then reads them back from the GPU first.
/// Content size in points = pixels / the content scale factor at creation.
class Texture2D : public Ref {
public:
    enum class PixelFormat {
        AUTO,      ///< the default format (RGBA8888 unless changed)
        RGBA8888,  ///< 4 bytes: r, g, b, a
        RGB888,    ///< 3 bytes: r, g, b
        RGBA4444,  ///< 2 bytes (native-endian 16-bit word): r in bits 12–15, g, b, a in bits 0–3
        RGB565,    ///< 2 bytes: r 5 bits (high), g 6, b 5
        A8,        ///< 1 byte of alpha
        NONE,
        DEFAULT = AUTO,
    };

    /// Pixels per point of the textures made from now on (> 0; default 1). The director sets it
    /// with its content scale factor; any thread may read it.
    static void setContentScaleFactor(float scaleFactor);
    static float getContentScaleFactor();
    /// The format `initWithImage(image)` converts to.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    /// Bytes per pixel of a format (0 for AUTO/NONE).
    static int bytesPerPixel(PixelFormat format);
    /// The live texture whose `getName()` is `name`, or null.
    static Texture2D* findByName(uint32_t name);

    Texture2D();
    ~Texture2D() override;

    /// Converts the image to the default format.
    bool initWithImage(Image* image);
    /// Converts the image to `format` (AUTO = the default format).
    bool initWithImage(Image* image, PixelFormat format);
    /// Takes `pixelsWide` × `pixelsHigh` pixels already in `format` (null data = blank);
    /// `contentSize` is the size in points.
    bool initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    /// Same, taking over the bytes of `data` (no copy); `data` is left empty on success.
    bool initWithData(std::vector<uint8_t>&& data, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);

    /// The engine-wide id of this texture, never 0; quad commands carry it.
    uint32_t getName() const { return _name; }
    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    /// Size in points.
    const Size& getContentSize() const { return _contentSize; }
    Size getContentSizeInPixels() const { return Size(static_cast<float>(_pixelsWide), static_cast<float>(_pixelsHigh)); }
    /// Whether colours are premultiplied by alpha (false for decoded pictures).
    bool hasPremultipliedAlpha() const { return _premultipliedAlpha; }
    void setPremultipliedAlpha(bool premultiplied) { _premultipliedAlpha = premultiplied; }

    /// The pixels in the texture's own format.
    const std::vector<uint8_t>& getPixelData() const {
        fetchPendingPixels();
        return _pixels;
    }
    /// Says the GPU's copy of the pixels is newer than the one in memory (a render target
    /// was drawn into): `fetch` reads it in when the pixels are next read here. A GPU frame
    /// then costs no read-back unless someone looks. Changing the pixels here drops it.
    void setPendingPixels(std::function<void(Texture2D&)> fetch) { _fetchPixels = std::move(fetch); }
    bool hasPendingPixels() const { return static_cast<bool>(_fetchPixels); }
    /// Reads pending pixels in now (nothing when none are pending).
    void fetchPendingPixels() const;
    /// Says the GPU holds the pixels (a backend uploaded them): the copy in memory is freed,
    /// and `fetch` reads the pixels back in when they are next read here, as pending pixels
    /// are. The content version stays. Nothing happens without a `fetch`.
    void releasePixels(std::function<void(Texture2D&)> fetch);
    /// Whether the pixels are in memory now (false once released, until read back or set).
    bool holdsPixelsInMemory() const { return !_pixels.empty(); }
    /// One pixel as RGBA8888; x from the left, y from the top; transparent black outside.
    Color4B getPixel(int x, int y) const;
    /// All pixels as RGBA8888, top row first.
    std::vector<uint8_t> getRGBA8888Data() const;
    /// Overwrites every pixel with `color` (converted to the texture's format).
    void fillPixels(const Color4B& color);
    /// Replaces the pixels from RGBA8888 data of the texture's pixel size (backends' read-back).
    bool setRGBA8888Data(const uint8_t* data, size_t dataLen);
    /// Increases whenever the pixels change.
    uint64_t getContentVersion() const { return _contentVersion; }
    /// True when every pixel is fully opaque (alpha 255, or a format without alpha): drawn
    /// with full alpha it hides what lies under it, so it needs no blending. Found from the
    /// pixels whenever they are set here; a backend that drew a render target on the GPU
    /// says it with `setOpaqueOnTheGPU`.
    bool isOpaque() const { return _opaque; }
    /// A backend's word that the GPU copy of the pixels (a render target it drew) is opaque
    /// everywhere; the pixels read back later are checked again.
    void setOpaqueOnTheGPU(bool opaque) { _opaque = opaque; }

    /// Sampling without (with) smoothing; kept for the GL backend.
    void setAliasTexParameters() { _antiAlias = false; }
    void setAntiAliasTexParameters() { _antiAlias = true; }
    bool isAntiAlias() const { return _antiAlias; }

    /// The file the texture came from ("" when made from memory).
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }
    std::string getDescription() const;

private:
    /// Checks the size and format (AUTO = the default) and sets them with the content size;
    /// `needed` is the pixel bytes. False with a log line for a texture that cannot be.
    bool prepare(PixelFormat format, int pixelsWide, int pixelsHigh, const Size& contentSize, size_t& needed);
    /// Pixel memory of the texture's size again after a release (contents unspecified).
    bool holdPixelStorage();
    /// Sets `_opaque` from the pixels in memory.
    void findOpacity();

    uint32_t _name;
    PixelFormat _pixelFormat = PixelFormat::NONE;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    Size _contentSize;
    bool _premultipliedAlpha = false;
    bool _antiAlias = true;
    std::vector<uint8_t> _pixels;
    uint64_t _contentVersion = 0;
    bool _opaque = false;
    mutable std::function<void(Texture2D&)> _fetchPixels;
    std::string _path;
};

}  // namespace engine
