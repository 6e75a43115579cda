#pragma once

#include <vector>

namespace testsupport {

/// RGBA pixels, top row first, in a pattern a test can check pixel by pixel:
/// pixel (x, y) = (x * 16, y * 16, 200, 255 - x).
std::vector<unsigned char> patternPixels(int width, int height);

/// PNG bytes of `width` × `height` RGBA pixels, written with libpng directly (not through
/// the engine's encoder, so a test of the engine's decoder checks it against another writer).
std::vector<unsigned char> makePng(int width, int height, const std::vector<unsigned char>& rgba);
/// PNG bytes of the `patternPixels` picture of `width` × `height`.
std::vector<unsigned char> makePng(int width, int height);

}  // namespace testsupport
