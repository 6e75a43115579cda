#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestEngine.h"
#include "host/offscreen/EglOffscreenContext.h"

namespace gltest {

/// The process's one off-screen context, made on first use (null when EGL is missing).
inline host::EglOffscreenContext* sharedContext() {
    static std::unique_ptr<host::EglOffscreenContext> context = host::EglOffscreenContext::create();
    return context.get();
}

/// A frame read back from the GL backend: RGBA, top row first, frame pixels.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    engine::Color4B at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return engine::Color4B();
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return engine::Color4B(p[0], p[1], p[2], p[3]);
    }
    /// The pixel at a frame position given with y up (as world points are), so tests can
    /// write the position a node has: (x, y) pixels from the bottom-left corner.
    engine::Color4B atFromBottom(int x, int y) const { return at(x, height - 1 - y); }
};

/// Bounding box (pixels, y from the bottom) of the pixels for which `match` holds, or an
/// empty rect when none does.
template <typename Match>
engine::Rect boundsOf(const Frame& frame, Match match) {
    int minX = frame.width, minY = frame.height, maxX = -1, maxY = -1;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            if (!match(frame.at(x, y))) continue;
            const int up = frame.height - 1 - y;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, up);
            maxY = std::max(maxY, up);
        }
    if (maxX < 0) return engine::Rect::ZERO;
    return engine::Rect(static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
                        static_cast<float>(maxY - minY + 1));
}

/// Channel distance within which two colours count as the same after blending.
constexpr int kColorTolerance = 3;

inline bool near(const engine::Color4B& a, const engine::Color4B& b, int tolerance = kColorTolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string describe(const engine::Color4B& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

/// A texture of `width` × `height` pixels in one colour (autoreleased).
inline engine::Texture2D* solidTexture(int width, int height, const engine::Color4B& color) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = color.r;
        px[i + 1] = color.g;
        px[i + 2] = color.b;
        px[i + 3] = color.a;
    }
    auto* texture = new engine::Texture2D();
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    texture->initWithData(px.data(), px.size(), engine::Texture2D::PixelFormat::RGBA8888, width, height,
                          engine::Size(width / scale, height / scale));
    texture->autorelease();
    return texture;
}

/// Starts the fixture's engine and leaves the test when it is skipped or failed.
#define START_GL_ENGINE(...)                                 \
    do {                                                     \
        startEngine(__VA_ARGS__);                            \
        if (IsSkipped() || HasFatalFailure()) return;        \
    } while (0)

/// The engine with the GL backend drawing off-screen into a frame of `frame` pixels, the
/// design resolution `design` at fixed height and the content scale `contentScale`.
/// Skips the test when no EGL context can be made.
class GLFixture : public ::testing::Test {
protected:
    void startEngine(const engine::Size& frame = engine::Size(720.f, 960.f),
                     const engine::Size& design = engine::Size(384.f, 512.f), float contentScale = 1.875f) {
        host::EglOffscreenContext* context = sharedContext();
        if (!context) GTEST_SKIP() << "no EGL surfaceless context (Mesa) on this machine";
        ASSERT_TRUE(context->makeCurrent());
        _engine.reset(new engine::TestEngine(frame, design, engine::ResolutionPolicy::FIXED_HEIGHT));
        engine::Director::getInstance()->setContentScaleFactor(contentScale);
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
        auto backend = engine::GLES2RenderBackend::create(static_cast<int>(frame.width),
                                                          static_cast<int>(frame.height), true);
        ASSERT_NE(backend, nullptr);
        _backend = backend.get();
        engine::Director::getInstance()->getRenderer()->setBackend(std::move(backend));
    }

    void TearDown() override {
        if (_engine) _engine.reset();
        // The backend's GL objects go while the context is current.
        if (_backend) engine::Director::getInstance()->getRenderer()->setBackend(nullptr);
        _backend = nullptr;
        engine::AutoreleasePool::getInstance()->clear();
    }

    /// Runs one frame with `scene` running and reads the frame back.
    Frame renderScene(engine::Scene* scene) {
        engine::Director* director = engine::Director::getInstance();
        if (director->getRunningScene() != scene) {
            if (director->getRunningScene()) {
                director->replaceScene(scene);
            } else {
                director->runWithScene(scene);
            }
        }
        director->mainLoop(1.f / 60.f);
        return readFrame();
    }

    Frame readFrame() {
        Frame frame;
        EXPECT_TRUE(_backend->readFramePixels(frame.rgba, frame.width, frame.height));
        return frame;
    }

    engine::GLES2RenderBackend* _backend = nullptr;
    std::unique_ptr<engine::TestEngine> _engine;
};

}  // namespace gltest
