/*
 * Decodes PNG and JPEG data, or takes raw pixels, into one layout, tightly packed rows of 8-bit
 * RGBA, and encodes that layout back to PNG or JPEG. A load picks its decoder from the leading
 * bytes, a save its encoder from the file extension. The decoders work in local buffers and change
 * the members only after success, so a failed load leaves the earlier picture in place. libjpeg
 * errors come back by longjmp into the running method, which shapes how the JPEG code holds its
 * buffers.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and
// `jpegErrorExit` casts that to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's own handler ends the process, and a replacement must not return, so this one jumps
// back to the setjmp of the running decode or encode. The text is formatted first, for that branch
// to log.
void jpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// libjpeg warnings (e.g. "premature end of data") are not worth a log line each.
void jpegOutputMessage(j_common_ptr) {}

// A dot before the last slash belongs to a folder: "shots.v2/picture" gives "", while "a/B.PNG"
// gives "png".
std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

int clampQuality(int quality) { return quality < 1 ? 1 : (quality > 100 ? 100 : quality); }

// Everything the JPEG code changes after setjmp lives on the heap: a longjmp leaves
// automatic objects changed since setjmp indeterminate, heap objects reached through an
// unchanged pointer are fine.
struct JpegBuffers {
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> row;
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    ~JpegBuffers() { std::free(encoded); }
};

// The sides are tested before the product, and in 64 bits, so neither an unsigned 32-bit width
// from a file header nor the multiplication can wrap.
bool sizeAcceptable(long long width, long long height) {
    return width > 0 && height > 0 && width <= Image::MAX_DIMENSION && height <= Image::MAX_DIMENSION &&
           width * height <= Image::MAX_PIXELS;
}

}  // namespace

Image::Image() = default;
Image::~Image() = default;

Image::Format Image::detectFormat(const unsigned char* data, size_t length) {
    static const unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data && length >= 8 && std::memcmp(data, pngSignature, 8) == 0) return Format::PNG;
    if (data && length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPG;
    return Format::UNKNOWN;
}

bool Image::initWithImageFile(const std::string& path) {
    std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty()) {
        log("Image: cannot read \"%s\"", path.c_str());
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size())) {
        log("Image: \"%s\" is not a picture that can be decoded", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t length) {
    switch (detectFormat(data, length)) {
    case Format::PNG:
        return decodePNG(data, length);
    case Format::JPG:
        return decodeJPEG(data, length);
    default:
        log("Image: unknown picture format (%zu bytes)", length);
        return false;
    }
}

bool Image::initWithRawData(const unsigned char* data, size_t length, int width, int height) {
    // The size test runs first, so the byte count is worked out from positive, bounded sides. A
    // 2x3 picture needs 2 * 3 * 4 = 24 bytes; of a longer buffer only the first 24 are copied.
    if (!sizeAcceptable(width, height) || !data || length < static_cast<size_t>(width) * height * 4) {
        log("Image: bad raw data %dx%d (%zu bytes)", width, height, length);
        return false;
    }
    _data.assign(data, data + static_cast<size_t>(width) * height * 4);
    _width = width;
    _height = height;
    _hasAlpha = true;
    _fileType = Format::RAW_DATA;
    return true;
}

bool Image::decodePNG(const unsigned char* data, size_t length) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header, so the size can be refused before memory for the pixels is taken.
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        log("Image: corrupt PNG: %s", image.message);
        png_image_free(&image);
        return false;
    }
    if (!sizeAcceptable(image.width, image.height)) {
        log("Image: PNG of %ux%u refused (limit %d a side, %lld pixels)", image.width, image.height, MAX_DIMENSION,
            MAX_PIXELS);
        png_image_free(&image);
        return false;
    }
    // Must be read before the next line: until then `format` describes the file, afterwards the
    // layout asked of libpng, which fills in an alpha of 255 where the file has none.
    bool sourceAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        log("Image: corrupt PNG: %s", image.message);
        png_image_free(&image);
        return false;
    }
    _data.swap(pixels);
    _width = static_cast<int>(image.width);
    _height = static_cast<int>(image.height);
    _hasAlpha = sourceAlpha;
    _fileType = Format::PNG;
    png_image_free(&image);
    return true;
}

bool Image::decodeJPEG(const unsigned char* data, size_t length) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegOutputMessage;
    const std::unique_ptr<JpegBuffers> buffers(new JpegBuffers());
    // Reached a second time, with a nonzero result, when `jpegErrorExit` jumps here from a libjpeg
    // call below, so it has to be set before the first of them.
    if (setjmp(error.jump)) {
        log("Image: corrupt JPEG: %s", error.message);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    if (!sizeAcceptable(info.image_width, info.image_height)) {
        log("Image: JPEG of %ux%u refused (limit %d a side, %lld pixels)", info.image_width, info.image_height,
            MAX_DIMENSION, MAX_PIXELS);
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Has to follow `jpeg_read_header`, which fills in a default, and precede
    // `jpeg_start_decompress`. A source that libjpeg cannot convert to RGB ends in the error
    // branch above.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t width = info.output_width;
    const size_t height = info.output_height;
    std::vector<unsigned char>& pixels = buffers->pixels;
    std::vector<unsigned char>& row = buffers->row;
    // All bytes start at 255, so the loop writes just the three colour bytes and alpha is already
    // opaque. For x = 2 it copies row[6..8] to dst[8..10] and leaves dst[11] alone.
    pixels.assign(width * height * 4, 255);
    row.resize(width * 3);
    while (info.output_scanline < info.output_height) {
        size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        unsigned char* dst = pixels.data() + y * width * 4;
        for (size_t x = 0; x < width; ++x) {
            dst[x * 4 + 0] = row[x * 3 + 0];
            dst[x * 4 + 1] = row[x * 3 + 1];
            dst[x * 4 + 2] = row[x * 3 + 2];
        }
    }
    // This call can still jump to the error branch, so the members are changed only after it.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    _data.swap(pixels);
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _hasAlpha = false;
    _fileType = Format::JPG;
    return true;
}

bool Image::encodePNG(std::vector<unsigned char>& out, bool withAlpha) const {
    if (_data.empty()) {
        log("Image: nothing to encode");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(_width);
    image.height = static_cast<png_uint_32>(_height);
    image.format = PNG_FORMAT_RGBA;
    const unsigned char* source = _data.data();
    std::vector<unsigned char> rgb;
    // Alpha is dropped, not blended: a transparent pixel keeps its stored colour. `rgb` is
    // declared outside the block because `source` points into it until the write.
    if (!withAlpha) {
        rgb.resize(static_cast<size_t>(_width) * _height * 3);
        for (size_t i = 0, n = static_cast<size_t>(_width) * _height; i < n; ++i) {
            rgb[i * 3 + 0] = _data[i * 4 + 0];
            rgb[i * 3 + 1] = _data[i * 4 + 1];
            rgb[i * 3 + 2] = _data[i * 4 + 2];
        }
        image.format = PNG_FORMAT_RGB;
        source = rgb.data();
    }
    // Compressed once, into a buffer of the largest size the picture can take (libpng's bound),
    // in place of a first pass that only measures.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    out.resize(size);
    // `size` goes in as the room available and comes back as the bytes written, to which the
    // resize below cuts the buffer.
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, source, 0, nullptr)) {
        log("Image: PNG encoding failed: %s", image.message);
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool Image::encodeJPEG(std::vector<unsigned char>& out, int quality) const {
    if (_data.empty()) {
        log("Image: nothing to encode");
        return false;
    }
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegOutputMessage;
    const std::unique_ptr<JpegBuffers> buffers(new JpegBuffers());
    if (setjmp(error.jump)) {
        log("Image: JPEG encoding failed: %s", error.message);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffers->encoded, &buffers->encodedSize);
    info.image_width = static_cast<JDIMENSION>(_width);
    info.image_height = static_cast<JDIMENSION>(_height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Derives its settings from `in_color_space`, so that is set before, and would overwrite the
    // quality, so that is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, clampQuality(quality), TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char>& row = buffers->row;
    row.resize(static_cast<size_t>(_width) * 3);
    while (info.next_scanline < info.image_height) {
        // JPEG has no alpha, so the fourth byte of each pixel is skipped. The row is found before
        // the write, which advances `next_scanline`.
        const unsigned char* src = _data.data() + static_cast<size_t>(info.next_scanline) * _width * 4;
        for (int x = 0; x < _width; ++x) {
            row[x * 3 + 0] = src[x * 4 + 0];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 2];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Flushes the last bytes and sets the final pointer and size in `buffers`, so the copy into
    // `out` has to come after it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffers->encoded, buffers->encoded + buffers->encodedSize);
    return true;
}

// `isToRGB` matters only for PNG, as a JPEG is written without alpha either way. The picture is
// encoded in memory first, so a failed encode leaves the file untouched.
bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    std::string ext = lowerExtension(path);
    std::vector<unsigned char> bytes;
    bool ok = false;
    if (ext == "png") {
        ok = encodePNG(bytes, !isToRGB);
    } else if (ext == "jpg" || ext == "jpeg") {
        ok = encodeJPEG(bytes);
    } else {
        log("Image: cannot save \"%s\": unknown extension", path.c_str());
        return false;
    }
    if (!ok) return false;
    if (!FileUtils::getInstance()->writeDataToFile(bytes, path)) {
        log("Image: cannot write \"%s\"", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
