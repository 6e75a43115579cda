#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/testing/TestEngine.h"

namespace visuals {

/// The font every text test measures with (Debian's fonts-dejavu-core).
inline const char* testFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

/// A fresh directory under /tmp, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/pennivo-visuals-XXXXXX";
        const char* made = mkdtemp(pattern);
        _path = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir() {
        if (!_path.empty()) engine::FileUtils::getInstance()->removeDirectory(_path);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

/// RGBA pixels, top row first, filled with a pattern a test can check pixel by pixel:
/// pixel (x, y) = (x * 16, y * 16, 200, 255 - x).
inline std::vector<unsigned char> patternPixels(int width, int height) {
    std::vector<unsigned char> px(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &px[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<unsigned char>(x * 16);
            p[1] = static_cast<unsigned char>(y * 16);
            p[2] = 200;
            p[3] = static_cast<unsigned char>(255 - x);
        }
    return px;
}

/// PNG bytes written with libpng directly (not through the engine's encoder).
inline std::vector<unsigned char> makePng(int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<unsigned char> out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

inline std::vector<unsigned char> makePng(int width, int height) {
    return makePng(width, height, patternPixels(width, height));
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// One engine per test: a 720 × 960 frame showing 384 × 512 points (fixed height), the
/// temporary directory as the only resource root and as the writable path, empty caches,
/// DejaVu Sans as the default font.
class VisualsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(dir.path());
        files->setSearchResolutionsOrder({});
        files->setWritablePath(dir.path() + "writable/");
        resetCaches();
        engine::FontResolver::getInstance()->setDefaultFontPath(testFontPath());
    }
    void TearDown() override {
        engine::AutoreleasePool::getInstance()->clear();
        resetCaches();
        engine::FontResolver::getInstance()->setDefaultFontPath("");
    }
    static void resetCaches() {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FontResolver::getInstance()->reset();
    }
    /// Writes a pattern PNG of `width` × `height` pixels at `name` under the resource root.
    std::string addPng(const std::string& name, int width, int height) {
        writeFile(dir.path() + name, makePng(width, height));
        return name;
    }
    engine::NullRenderBackend* backend() {
        return static_cast<engine::NullRenderBackend*>(engine::Director::getInstance()->getRenderer()->getBackend());
    }

    TempDir dir;
    engine::TestEngine engine;
};

}  // namespace visuals
