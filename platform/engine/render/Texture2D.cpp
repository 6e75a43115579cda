/*
 * Keeps pictures in memory in one of several pixel formats, converts them from and to RGBA8888,
 * and registers each under a number for lookup. The methods that set pixels settle format and size
 * first, then store the bytes, raise the content version and work out opacity again. The memory
 * copy may be absent or out of date while a stored fetch function is pending; readers run that
 * function first, and writers drop it because they replace everything. The registry and its name
 * counter are shared by all textures and guarded by one mutex.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace engine {

namespace {

Texture2D::PixelFormat g_defaultFormat = Texture2D::PixelFormat::RGBA8888;
std::atomic<float> g_contentScaleFactor{1.f};

std::mutex g_registryMutex;
std::unordered_map<uint32_t, Texture2D*>& registry() {
    static auto* textures = new std::unordered_map<uint32_t, Texture2D*>();  // outlives every texture
    return *textures;
}
// Read and raised under g_registryMutex, so textures made on two threads at once get different
// names.
uint32_t g_nextName = 1;

// NONE passes through unchanged, and bytesPerPixel then gives 0 for it, which the callers treat as
// unusable.
Texture2D::PixelFormat resolve(Texture2D::PixelFormat format) {
    return format == Texture2D::PixelFormat::AUTO ? g_defaultFormat : format;
}

void encodePixel(Texture2D::PixelFormat format, const uint8_t* rgba, uint8_t* out) {
    switch (format) {
    case Texture2D::PixelFormat::RGBA8888:
        std::memcpy(out, rgba, 4);
        break;
    case Texture2D::PixelFormat::RGB888:
        std::memcpy(out, rgba, 3);
        break;
    case Texture2D::PixelFormat::RGBA4444: {
        // Keeps the top four bits of each channel: 0x12, 0x34, 0x56, 0x78 become 0x1357.
        uint16_t v = static_cast<uint16_t>(((rgba[0] >> 4) << 12) | ((rgba[1] >> 4) << 8) | ((rgba[2] >> 4) << 4) |
                                           (rgba[3] >> 4));
        // Copied bytewise because out may lie at an address not aligned for a 16-bit word.
        std::memcpy(out, &v, 2);
        break;
    }
    case Texture2D::PixelFormat::RGB565: {
        // Green keeps six bits, red and blue five: 255, 128, 0 become 31, 32, 0, packed as 0xFC00.
        uint16_t v = static_cast<uint16_t>(((rgba[0] >> 3) << 11) | ((rgba[1] >> 2) << 5) | (rgba[2] >> 3));
        std::memcpy(out, &v, 2);
        break;
    }
    case Texture2D::PixelFormat::A8:
        out[0] = rgba[3];
        break;
    default:
        break;
    }
}

Color4B decodePixel(Texture2D::PixelFormat format, const uint8_t* in) {
    switch (format) {
    case Texture2D::PixelFormat::RGBA8888:
        return Color4B(in[0], in[1], in[2], in[3]);
    case Texture2D::PixelFormat::RGB888:
        return Color4B(in[0], in[1], in[2], 255);
    case Texture2D::PixelFormat::RGBA4444: {
        uint16_t v;
        std::memcpy(&v, in, 2);
        // Multiplying by 17 repeats the four bits, so 0 to 15 spread over the full 0 to 255: 8
        // gives 136 and 15 gives 255.
        return Color4B(static_cast<uint8_t>(((v >> 12) & 0xF) * 17), static_cast<uint8_t>(((v >> 8) & 0xF) * 17),
                       static_cast<uint8_t>(((v >> 4) & 0xF) * 17), static_cast<uint8_t>((v & 0xF) * 17));
    }
    case Texture2D::PixelFormat::RGB565: {
        uint16_t v;
        std::memcpy(&v, in, 2);
        uint8_t r = static_cast<uint8_t>((v >> 11) & 0x1F), g = static_cast<uint8_t>((v >> 5) & 0x3F),
                b = static_cast<uint8_t>(v & 0x1F);
        // The top bits are repeated in the free low bits so that full intensity comes back as 255:
        // red 31 gives 248 | 7. The word 0xFC00 decodes to 255, 130, 0, close to the 128 it was
        // made from.
        return Color4B(static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
                       static_cast<uint8_t>((b << 3) | (b >> 2)), 255);
    }
    case Texture2D::PixelFormat::A8:
        // Only alpha was stored, so the colour comes back as white.
        return Color4B(255, 255, 255, in[0]);
    default:
        return Color4B(0, 0, 0, 0);
    }
}

}  // namespace

void Texture2D::setContentScaleFactor(float scaleFactor) {
    // Sizes in points are divided by this factor, so zero, negative, infinite and NaN values are
    // ignored and the old factor stays.
    if (scaleFactor > 0.f && std::isfinite(scaleFactor)) g_contentScaleFactor.store(scaleFactor);
}

float Texture2D::getContentScaleFactor() { return g_contentScaleFactor.load(); }

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    // The default must be a real format, because resolve replaces AUTO with it just once.
    if (format != PixelFormat::AUTO && format != PixelFormat::NONE) g_defaultFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultFormat; }

int Texture2D::bytesPerPixel(PixelFormat format) {
    // AUTO counts as the current default format here, so it gives 4 while that is RGBA8888.
    switch (resolve(format)) {
    case PixelFormat::RGBA8888:
        return 4;
    case PixelFormat::RGB888:
        return 3;
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB565:
        return 2;
    case PixelFormat::A8:
        return 1;
    default:
        return 0;
    }
}

// Takes no reference: the result is usable only as long as something else keeps the texture alive.
Texture2D* Texture2D::findByName(uint32_t name) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

Texture2D::Texture2D() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    _name = g_nextName++;
    // A texture can be found by name from here on, even before it has pixels.
    registry()[_name] = this;
}

Texture2D::~Texture2D() {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    registry().erase(_name);
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, PixelFormat::AUTO); }

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0) {
        log("Texture2D: no picture to make a texture of");
        return false;
    }
    const float scale = getContentScaleFactor();
    // A picture of 100 x 50 pixels at scale factor 2 measures 50 x 25 points.
    const Size points(image->getWidth() / scale, image->getHeight() / scale);
    size_t needed = 0;
    // Turns AUTO into a real format, so the code below must use _pixelFormat and not the argument.
    if (!prepare(format, image->getWidth(), image->getHeight(), points, needed)) return false;
    // Converted straight into the texture's own pixels (one pass, no copy in between).
    const uint8_t* src = image->getData();
    if (_pixelFormat == PixelFormat::RGBA8888) {
        _pixels.assign(src, src + needed);
    } else {
        const int bpp = bytesPerPixel(_pixelFormat);
        std::vector<uint8_t>(needed).swap(_pixels);
        const size_t count = needed / static_cast<size_t>(bpp);
        // The source has four bytes per pixel and the target bpp: with bpp 2, pixel 3 is read at
        // byte 12 and written at byte 6.
        for (size_t i = 0; i < count; ++i) encodePixel(_pixelFormat, src + i * 4, _pixels.data() + i * bpp);
    }
    ++_contentVersion;
    findOpacity();
    return true;
}

// Every check comes before the first change to the texture, so a refused call leaves it as it was.
// After success, the caller must store exactly `needed` bytes in _pixels.
bool Texture2D::prepare(PixelFormat format, int pixelsWide, int pixelsHigh, const Size& contentSize,
                        size_t& needed) {
    format = resolve(format);
    const int bpp = bytesPerPixel(format);
    if (bpp == 0) {
        log("Texture2D: unsupported pixel format");
        return false;
    }
    if (pixelsWide <= 0 || pixelsHigh <= 0 || pixelsWide > Image::MAX_DIMENSION || pixelsHigh > Image::MAX_DIMENSION) {
        log("Texture2D: bad texture %dx%d", pixelsWide, pixelsHigh);
        return false;
    }
    needed = static_cast<size_t>(pixelsWide) * pixelsHigh * bpp;
    // The caller is about to replace the pixels, so a pending read-back must not overwrite them
    // later.
    _fetchPixels = nullptr;
    _pixelFormat = format;
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _contentSize = contentSize;
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& contentSize) {
    // Negative sizes count as 0, since turned into size_t they would become huge. The result 0
    // passes the length test below and is then refused by prepare, which logs the reason.
    const size_t needed = static_cast<size_t>(std::max(pixelsWide, 0)) * std::max(pixelsHigh, 0) *
                          static_cast<size_t>(bytesPerPixel(format));
    if (data && needed > 0 && dataLen < needed) {
        log("Texture2D: %zu bytes given, %zu needed", dataLen, needed);
        return false;
    }
    size_t size = 0;
    if (!prepare(format, pixelsWide, pixelsHigh, contentSize, size)) return false;
    if (data) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        _pixels.assign(bytes, bytes + size);
    } else {
        // Zero bytes are transparent in the formats with alpha, but opaque black in RGB888 and
        // RGB565.
        _pixels.assign(size, 0);
    }
    ++_contentVersion;
    findOpacity();
    return true;
}

bool Texture2D::initWithData(std::vector<uint8_t>&& data, PixelFormat format, int pixelsWide, int pixelsHigh,
                             const Size& contentSize) {
    const size_t needed = static_cast<size_t>(std::max(pixelsWide, 0)) * std::max(pixelsHigh, 0) *
                          static_cast<size_t>(bytesPerPixel(format));
    // Both this test and prepare come before `data` is touched, so the caller still has its bytes
    // after a failure.
    if (needed > 0 && data.size() < needed) {
        log("Texture2D: %zu bytes given, %zu needed", data.size(), needed);
        return false;
    }
    size_t size = 0;
    if (!prepare(format, pixelsWide, pixelsHigh, contentSize, size)) return false;
    // Cuts off surplus bytes, because _pixels must have exactly the size that width, height and
    // format give.
    data.resize(size);
    _pixels = std::move(data);
    ++_contentVersion;
    findOpacity();
    return true;
}

void Texture2D::releasePixels(std::function<void(Texture2D&)> fetch) {
    // Without a way to read the pixels back, freeing them would lose them.
    if (!fetch) return;
    _fetchPixels = std::move(fetch);
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(_pixels);
}

bool Texture2D::holdPixelStorage() {
    const size_t needed = static_cast<size_t>(_pixelsWide) * _pixelsHigh * bytesPerPixel(_pixelFormat);
    // A texture that was never set up has format NONE and no size, so there is nothing to hold.
    if (needed == 0) return false;
    if (_pixels.size() != needed) _pixels.resize(needed);
    return true;
}

void Texture2D::fetchPendingPixels() const {
    if (!_fetchPixels) return;
    // The function is taken out of the member before it runs. It may call methods that read or set
    // pixels here, which would otherwise start the fetch again or destroy the function while it
    // runs. A moved-from std::function has no specified content, hence the explicit null.
    std::function<void(Texture2D&)> fetch = std::move(_fetchPixels);
    _fetchPixels = nullptr;
    // The pixels are this texture's cache of the GPU's copy: reading them in is not a change
    // the caller made, so it is done through a const reading.
    fetch(const_cast<Texture2D&>(*this));
}

Color4B Texture2D::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _pixelsWide || y >= _pixelsHigh) return Color4B(0, 0, 0, 0);
    fetchPendingPixels();
    const int bpp = bytesPerPixel(_pixelFormat);
    // In a texture 10 pixels wide with 2 bytes each, pixel (3, 2) starts at (2 * 10 + 3) * 2 = 46.
    const size_t at = (static_cast<size_t>(y) * _pixelsWide + x) * bpp;
    // No pixels in memory: a read-back that failed.
    if (bpp == 0 || at + bpp > _pixels.size()) return Color4B(0, 0, 0, 0);
    return decodePixel(_pixelFormat, _pixels.data() + at);
}

std::vector<uint8_t> Texture2D::getRGBA8888Data() const {
    fetchPendingPixels();
    const int bpp = bytesPerPixel(_pixelFormat);
    const size_t count = static_cast<size_t>(_pixelsWide) * _pixelsHigh;
    // The result has the full size even when memory holds fewer pixels; the rest stay transparent
    // black.
    const size_t held = bpp > 0 ? std::min(count, _pixels.size() / bpp) : 0;
    std::vector<uint8_t> out(count * 4);
    for (size_t i = 0; i < held; ++i) {
        Color4B c = decodePixel(_pixelFormat, _pixels.data() + i * bpp);
        out[i * 4 + 0] = c.r;
        out[i * 4 + 1] = c.g;
        out[i * 4 + 2] = c.b;
        out[i * 4 + 3] = c.a;
    }
    return out;
}

void Texture2D::fillPixels(const Color4B& color) {
    const int bpp = bytesPerPixel(_pixelFormat);
    if (bpp == 0) return;
    // Every pixel is overwritten, so pending ones need no reading in. Released memory is then
    // brought back to full size, since the loop below fills only what _pixels holds.
    _fetchPixels = nullptr;
    holdPixelStorage();
    uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    uint8_t encoded[4] = {0, 0, 0, 0};
    encodePixel(_pixelFormat, rgba, encoded);
    for (size_t i = 0; i + bpp <= _pixels.size(); i += bpp) std::memcpy(_pixels.data() + i, encoded, bpp);
    ++_contentVersion;
    findOpacity();
}

bool Texture2D::setRGBA8888Data(const uint8_t* data, size_t dataLen) {
    const size_t count = static_cast<size_t>(_pixelsWide) * _pixelsHigh;
    const int bpp = bytesPerPixel(_pixelFormat);
    // Longer data is accepted and its surplus ignored. The test on bpp refuses a texture that was
    // never set up.
    if (!data || dataLen < count * 4 || bpp == 0) return false;
    _fetchPixels = nullptr;
    holdPixelStorage();
    for (size_t i = 0; i < count; ++i) encodePixel(_pixelFormat, data + i * 4, _pixels.data() + i * bpp);
    ++_contentVersion;
    findOpacity();
    return true;
}

void Texture2D::findOpacity() {
    // Stays false on each early return, including when the pixels are not fully in memory.
    _opaque = false;
    const size_t count = static_cast<size_t>(_pixelsWide) * _pixelsHigh;
    const int bpp = bytesPerPixel(_pixelFormat);
    if (count == 0 || bpp == 0 || _pixels.size() < count * bpp) return;
    const uint8_t* p = _pixels.data();
    switch (_pixelFormat) {
        case PixelFormat::RGB888:
        case PixelFormat::RGB565: _opaque = true; return;
        case PixelFormat::RGBA8888: {
            // Pictures with a transparent edge stop at their first pixel.
            uint8_t all = 0xFF;
            // The alphas are ANDed in blocks of 64 pixels, with the test for an early end only
            // between blocks. A single alpha of 254 turns `all` into 0xFE, and the scan ends after
            // that block.
            for (size_t i = 0; i < count && all == 0xFF; i += 64) {
                const size_t end = std::min(count, i + 64);
                for (size_t k = i; k < end; ++k) all &= p[k * 4 + 3];
            }
            _opaque = all == 0xFF;
            return;
        }
        case PixelFormat::RGBA4444: {
            for (size_t i = 0; i < count; ++i) {
                uint16_t v;
                std::memcpy(&v, p + i * 2, 2);
                // Alpha is the low four bits, so anything under 15 makes the picture not opaque.
                if ((v & 0xF) != 0xF) return;
            }
            _opaque = true;
            return;
        }
        default: return;  // alpha-only pictures mask what they cover
    }
}

std::string Texture2D::getDescription() const {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "<Texture2D | Name = %u | Dimensions = %d x %d>", _name, _pixelsWide,
                  _pixelsHigh);
    return buffer;
}

}  // namespace engine
