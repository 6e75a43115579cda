#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// A decoded picture: RGBA8888 pixels, 4 bytes a pixel, top row first, straight (not
/// premultiplied) alpha. Decodes PNG (libpng) and JPEG (libjpeg) from bytes or files and
/// encodes both. Pictures larger than MAX_DIMENSION on a side or than MAX_PIXELS in all are refused, so a corrupt or
/// hostile header cannot make it allocate gigabytes. Failures log one line tagged "Image:".
class Image : public Ref {
public:
    enum class Format { JPG, PNG, RAW_DATA, UNKNOWN };
    /// Largest accepted width or height, in pixels.
    static constexpr int MAX_DIMENSION = 8192;
    /// Largest accepted number of pixels (4096 × 4096, 64 MiB decoded): a header of a few bytes
    /// cannot make the decoder allocate more. Checked before any pixel is decoded.
    static constexpr long long MAX_PIXELS = 4096LL * 4096LL;

    Image();
    ~Image() override;

    /// Reads and decodes a file found through FileUtils; false when missing or undecodable.
    bool initWithImageFile(const std::string& path);
    /// Decodes PNG or JPEG bytes; false when the bytes are neither or are corrupt.
    bool initWithImageData(const unsigned char* data, size_t length);
    /// Copies `width` × `height` RGBA8888 pixels (top row first).
    bool initWithRawData(const unsigned char* data, size_t length, int width, int height);

    const unsigned char* getData() const { return _data.empty() ? nullptr : _data.data(); }
    size_t getDataLen() const { return _data.size(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    /// Whether the source had an alpha channel (RGBA data is kept either way).
    bool hasAlpha() const { return _hasAlpha; }
    /// The format the pixels were decoded from.
    Format getFileType() const { return _fileType; }

    /// Encodes and writes atomically; the format comes from the extension (.png, .jpg,
    /// .jpeg). `isToRGB` drops the alpha channel (always dropped for JPEG).
    bool saveToFile(const std::string& path, bool isToRGB = true) const;
    /// PNG bytes of the picture (RGBA, or RGB when `withAlpha` is false).
    bool encodePNG(std::vector<unsigned char>& out, bool withAlpha) const;
    /// JPEG bytes of the picture (quality 1–100).
    bool encodeJPEG(std::vector<unsigned char>& out, int quality = 90) const;

    /// The format of some bytes by their signature.
    static Format detectFormat(const unsigned char* data, size_t length);

private:
    bool decodePNG(const unsigned char* data, size_t length);
    bool decodeJPEG(const unsigned char* data, size_t length);

    std::vector<unsigned char> _data;
    int _width = 0;
    int _height = 0;
    bool _hasAlpha = false;
    Format _fileType = Format::UNKNOWN;
};

}  // namespace engine
