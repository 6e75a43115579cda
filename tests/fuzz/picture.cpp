// Pictures (PNG, JPEG, anything else): what decodes is within the size limits, holds exactly
// four bytes a pixel, and becomes a texture of the same size.
#include "FuzzSupport.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    auto* image = new engine::Image();
    if (image->initWithImageData(data, size)) {
        FUZZ_CHECK(image->getWidth() > 0 && image->getHeight() > 0);
        FUZZ_CHECK(image->getWidth() <= engine::Image::MAX_DIMENSION && image->getHeight() <= engine::Image::MAX_DIMENSION);
        FUZZ_CHECK(static_cast<long long>(image->getWidth()) * image->getHeight() <= engine::Image::MAX_PIXELS);
        FUZZ_CHECK(image->getDataLen() == static_cast<size_t>(image->getWidth()) * image->getHeight() * 4);
        auto* texture = new engine::Texture2D();
        FUZZ_CHECK(texture->initWithImage(image));
        FUZZ_CHECK(texture->getPixelsWide() == image->getWidth() && texture->getPixelsHigh() == image->getHeight());
        texture->release();
    }
    image->release();
    return 0;
}
