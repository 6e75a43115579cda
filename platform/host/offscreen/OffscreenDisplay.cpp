/*
 * Sets up a GL context without a window, installs a GL backend on the director's renderer, and
 * turns the last drawn frame into a PNG file. The context has to exist before the backend is made,
 * and the backend has to go before the context does. A screenshot passes from frame pixels through
 * an engine image to PNG bytes in memory, then to a temporary file that is renamed.
 */
#include "host/offscreen/OffscreenDisplay.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "host/offscreen/EglOffscreenContext.h"

namespace host {

std::unique_ptr<OffscreenDisplay> OffscreenDisplay::create(int pixelsWide, int pixelsHigh) {
    std::string error;
    std::unique_ptr<OffscreenDisplay> display(new OffscreenDisplay());
    display->_context = EglOffscreenContext::create(&error);
    if (!display->_context) {
        engine::log("host: no off-screen GL context (%s)", error.c_str());
        return nullptr;
    }
    auto backend = engine::GLES2RenderBackend::create(pixelsWide, pixelsHigh, true);
    if (!backend) {
        engine::log("host: the GL renderer cannot start off-screen");
        return nullptr;
    }
    // The renderer takes ownership in the next step, so the plain pointer has to be taken before
    // the move.
    display->_backend = backend.get();
    engine::Director::getInstance()->getRenderer()->setBackend(std::move(backend));
    return display;
}

OffscreenDisplay::~OffscreenDisplay() {
    // `_backend` is null when `create` gave up early; the renderer was not touched then and is
    // left as it is.
    if (_backend) engine::Director::getInstance()->getRenderer()->setBackend(nullptr);
}

bool OffscreenDisplay::writeScreenshot(const std::string& path) {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!_backend || !_backend->readFramePixels(pixels, width, height)) {
        engine::log("host: the frame cannot be read back for the screenshot");
        return false;
    }
    auto* image = new engine::Image();
    std::vector<unsigned char> png;
    const bool encoded =
        image->initWithRawData(pixels.data(), pixels.size(), width, height) && image->encodePNG(png, false);
    image->release();
    if (!encoded) {
        engine::log("host: the screenshot cannot be encoded");
        return false;
    }
    // "shot.png" is written as "shot.png.part" in the same folder, so the rename stays within one
    // file system.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            engine::log("host: cannot write the screenshot \"%s\"", path.c_str());
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        engine::log("host: cannot write the screenshot \"%s\"", path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    engine::log("host: screenshot of %d x %d pixels written to %s", width, height, path.c_str());
    return true;
}

}  // namespace host
