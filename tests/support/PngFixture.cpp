/*
 * Makes a known RGBA picture and encodes it as PNG in memory with libpng's simplified API. The
 * two-argument `makePng` feeds `patternPixels` to the other one.
 */
#include "PngFixture.h"

#include <png.h>

#include <cstddef>
#include <cstring>

namespace testsupport {

std::vector<unsigned char> patternPixels(int width, int height) {
    std::vector<unsigned char> px(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Four bytes per pixel, rows packed: in a picture 4 wide, pixel (1, 2) starts at (2 *
            // 4 + 1) * 4 = 36.
            unsigned char* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            // The cast keeps the low byte, so the red value repeats every 16 pixels: x = 17 gives
            // 272, stored as 16.
            p[0] = static_cast<unsigned char>(x * 16);
            p[1] = static_cast<unsigned char>(y * 16);
            p[2] = 200;
            p[3] = static_cast<unsigned char>(255 - x);
        }
    return px;
}

std::vector<unsigned char> makePng(int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call writes the bytes.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<unsigned char> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::vector<unsigned char> makePng(int width, int height) {
    return makePng(width, height, patternPixels(width, height));
}

}  // namespace testsupport
