// Pictures drawn by the GL backend keep their pixels on the GPU only: the copy in memory is
// freed after the upload, read back when someone reads the pixels, and back in memory before
// the GL textures go (a context rebuild, the backend's end).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using gltest::Frame;

const Color4B kGreen(0, 255, 0, 255);

/// A 40 × 20 picture whose every pixel differs (x in red, y in green, a checker in blue,
/// alpha below 255 on the right half), so that a read-back upside down or shifted shows.
std::vector<uint8_t> patternPixels() {
    std::vector<uint8_t> px(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 40 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 6);
            p[1] = static_cast<uint8_t>(y * 12);
            p[2] = static_cast<uint8_t>(((x + y) % 2) * 200);
            p[3] = static_cast<uint8_t>(x < 20 ? 255 : 128 + x);
        }
    return px;
}

class TextureMemoryPixelsTest : public gltest::GLFixture {
protected:
    /// A scene showing the pattern texture, scaled up, in the middle of a 200 × 200 frame.
    Texture2D* showPattern() {
        startEngine(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
        if (IsSkipped() || HasFatalFailure()) return nullptr;
        scene = Scene::create();
        texture = new Texture2D();
        texture->autorelease();
        const std::vector<uint8_t> px = patternPixels();
        EXPECT_TRUE(texture->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, 40, 20,
                                          Size(40.f, 20.f)));
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setPosition(Vec2(100.f, 100.f));
        sprite->setScale(4.f);
        scene->addChild(sprite);
        return texture;
    }

    Scene* scene = nullptr;
    Texture2D* texture = nullptr;
};

/// The pattern's first pixel (top left) and the first pixel of its last row as drawn: the
/// picture spans 20..180 × 60..140 frame pixels, each texel 4 × 4 (the frame pixels read lie
/// where smoothing takes nothing from the next texel).
bool drawsThePattern(const Frame& frame) {
    const Color4B topLeft = frame.atFromBottom(21, 138);
    const Color4B bottomLeft = frame.atFromBottom(21, 61);
    return gltest::near(topLeft, Color4B(0, 0, 0, 255)) && gltest::near(bottomLeft, Color4B(0, 228, 200, 255));
}

void expectPattern(Texture2D* texture) {
    EXPECT_EQ(texture->getRGBA8888Data(), patternPixels());
    const Color4B corner = texture->getPixel(39, 19);
    EXPECT_EQ(corner.r, 39 * 6);
    EXPECT_EQ(corner.g, 19 * 12);
    EXPECT_EQ(corner.a, 128 + 39);
}

TEST_F(TextureMemoryPixelsTest, DrawnPictureFreesItsMemoryCopyAndStillDraws) {
    if (!showPattern() || IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(texture->holdsPixelsInMemory());
    const Frame first = renderScene(scene);
    EXPECT_FALSE(texture->holdsPixelsInMemory());
    EXPECT_TRUE(texture->hasPendingPixels());
    // Later frames draw the same picture from the GPU's copy alone.
    for (int i = 0; i < 3; ++i) {
        const Frame again = renderScene(scene);
        EXPECT_EQ(again.rgba, first.rgba) << "frame " << i;
    }
    EXPECT_FALSE(texture->holdsPixelsInMemory());
    EXPECT_TRUE(drawsThePattern(first));
}

// Reading the pixels reads them back from the GPU, exactly and the right way up, and drawing
// goes on unchanged.
TEST_F(TextureMemoryPixelsTest, ReadingAFreedPictureReadsItBackExactly) {
    if (!showPattern() || IsSkipped() || HasFatalFailure()) return;
    const Frame first = renderScene(scene);
    ASSERT_FALSE(texture->holdsPixelsInMemory());
    const uint64_t version = texture->getContentVersion();
    expectPattern(texture);
    EXPECT_TRUE(texture->holdsPixelsInMemory());
    EXPECT_EQ(renderScene(scene).rgba, first.rgba);
    // Read back once: the copy stays in memory now that someone looks at it.
    EXPECT_TRUE(texture->holdsPixelsInMemory());
    EXPECT_GT(texture->getContentVersion(), version);
}

// Changing a freed picture's pixels gives it memory again and uploads the change; a context
// rebuild (every GL texture dropped) and the backend's end first bring the pixels back.
TEST_F(TextureMemoryPixelsTest, ChangesRebuildsAndTheBackendsEndKeepThePixels) {
    struct Case {
        const char* what;
        std::function<void()> act;
        bool drawsPattern;
    };
    const std::vector<Case> cases = {
        {"filled green", [this] { texture->fillPixels(kGreen); }, false},
        {"pixels set again",
         [this] {
             const std::vector<uint8_t> px = patternPixels();
             ASSERT_TRUE(texture->setRGBA8888Data(px.data(), px.size()));
         },
         true},
        {"textures dropped", [this] { _backend->dropTextures(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        if (!showPattern() || IsSkipped() || HasFatalFailure()) return;
        renderScene(scene);
        ASSERT_FALSE(texture->holdsPixelsInMemory());
        c.act();
        EXPECT_TRUE(texture->holdsPixelsInMemory());
        if (c.drawsPattern) {
            expectPattern(texture);
        } else {
            EXPECT_EQ(texture->getPixel(5, 5), kGreen);
        }
        const Frame frame = renderScene(scene);
        EXPECT_FALSE(texture->holdsPixelsInMemory());
        if (c.drawsPattern) {
            EXPECT_TRUE(drawsThePattern(frame));
        } else {
            EXPECT_TRUE(gltest::near(frame.atFromBottom(21, 138), kGreen));
        }
    }

    TearDown();
    if (!showPattern() || IsSkipped() || HasFatalFailure()) return;
    texture->retain();
    renderScene(scene);
    ASSERT_FALSE(texture->holdsPixelsInMemory());
    _engine.reset();
    Director::getInstance()->getRenderer()->setBackend(nullptr);
    _backend = nullptr;
    EXPECT_TRUE(texture->holdsPixelsInMemory());
    EXPECT_FALSE(texture->hasPendingPixels());
    expectPattern(texture);
    texture->release();
}

// Pictures that are not plain RGBA bytes, and render targets, keep their copy in memory.
TEST_F(TextureMemoryPixelsTest, OtherFormatsAndRenderTargetsKeepTheirMemoryCopy) {
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    Scene* shown = Scene::create();
    auto* small = new Texture2D();
    small->autorelease();
    const std::vector<uint8_t> px(16 * 16 * 2, 0xF0);
    ASSERT_TRUE(small->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA4444, 16, 16, Size(16.f, 16.f)));
    Sprite* sprite = Sprite::createWithTexture(small);
    sprite->setPosition(Vec2(50.f, 50.f));
    shown->addChild(sprite);
    RenderTexture* target = RenderTexture::create(32, 32, Texture2D::PixelFormat::RGBA8888);
    ASSERT_NE(target, nullptr);
    target->setPosition(Vec2(150.f, 150.f));
    shown->addChild(target);
    target->beginWithClear(0.f, 1.f, 0.f, 1.f);
    target->end();
    renderScene(shown);
    renderScene(shown);
    EXPECT_TRUE(small->holdsPixelsInMemory());
    EXPECT_TRUE(target->getTexture()->holdsPixelsInMemory());
    EXPECT_EQ(target->getTexture()->getPixel(3, 3), kGreen);
}

}  // namespace
