// A real level drawn by the GL backend off-screen: the pause picture is taken at reduced
// resolution before it is blurred, and the player sees the picture the full-resolution
// screenshot gave; the paused frame draws that picture and the pause layer, not the level
// under them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "../../engine/render/GLTestSupport.h"
#include "Helpers/GameUtils.h"
#include "LevelTestSupport.h"
#include "Scenes/Layers/PauseLayer.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

class LevelPixelsTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        if (HasFatalFailure()) return;
        host::EglOffscreenContext* context = gltest::sharedContext();
        if (!context) GTEST_SKIP() << "no EGL surfaceless context (Mesa) on this machine";
        ASSERT_TRUE(context->makeCurrent());
        auto backend = GLES2RenderBackend::create(720, 960, true);
        ASSERT_NE(backend, nullptr);
        Director::getInstance()->getRenderer()->setBackend(std::move(backend));
    }

    void TearDown() override {
        if (scene) scene->removeFromParent();
        LevelTest::TearDown();
        // The GL objects go while the context is still current.
        Director::getInstance()->getRenderer()->setBackend(nullptr);
    }

    /// `blurred` shown as the popups show it (scaled back up to the screen, centred), drawn
    /// into a full-resolution picture of the screen.
    static Texture2D* asShown(Sprite* blurred, float scaleUp) {
        const Size win = Director::getInstance()->getWinSize();
        blurred->setScale(scaleUp);
        blurred->setPosition(Vec2(0.5f * win.width, 0.5f * win.height));
        RenderTexture* shown = RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
        shown->beginWithClear(0.f, 0.f, 0.f, 0.f);
        blurred->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
        shown->end();
        return shown->getTexture();
    }

    /// The picture the pause used to be made from: the level drawn into a snapshot at full
    /// resolution, blurred at half size.
    Sprite* fullResolutionPicture() {
        const Size size = scene->getContentSize();
        RenderTexture* snapshot =
            RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                  Texture2D::PixelFormat::RGBA4444, RenderTexture::DEPTH24_STENCIL8);
        snapshot->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
        scene->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
        snapshot->end();
        return GameUtils::blurSprite(snapshot->getSprite(), 0.5f);
    }
};

TEST_F(LevelPixelsTest, ThePausePictureLooksAsTheFullResolutionOneDid) {
    ASSERT_NE(openReady("Math", 0), nullptr);
    frames.advance(0.5f);

    Sprite* reference = fullResolutionPicture();
    ASSERT_NE(reference, nullptr);
    scene->didClickPause(nullptr);
    auto* pause = static_cast<Node*>(access->pauseLayer());
    ASSERT_NE(pause, nullptr);
    auto* blurred = dynamic_cast<Sprite*>(pause->getChildByName("blur"));
    ASSERT_NE(blurred, nullptr);
    // Taken, and kept, at half the resolution in each direction.
    const Texture2D* picture = blurred->getTexture();
    EXPECT_EQ(picture->getPixelsWide() * 2, reference->getTexture()->getPixelsWide());
    EXPECT_EQ(picture->getPixelsHigh() * 2, reference->getTexture()->getPixelsHigh());

    Texture2D* expected = asShown(reference, 2.f);
    Texture2D* actual = asShown(blurred, blurred->getScale());
    ASSERT_EQ(actual->getPixelsWide(), expected->getPixelsWide());
    ASSERT_EQ(actual->getPixelsHigh(), expected->getPixelsHigh());
    int worst = 0;
    long total = 0;
    long far = 0;
    long contrast = 0;
    for (int y = 0; y < actual->getPixelsHigh(); ++y) {
        for (int x = 0; x < actual->getPixelsWide(); ++x) {
            const Color4B a = actual->getPixel(x, y);
            const Color4B e = expected->getPixel(x, y);
            const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
            worst = std::max(worst, d);
            total += d;
            if (d > 12) ++far;
            if (x > 0) {
                const Color4B left = expected->getPixel(x - 1, y);
                contrast += std::abs(e.r - left.r) + std::abs(e.g - left.g) + std::abs(e.b - left.b);
            }
        }
    }
    const double pixels = static_cast<double>(actual->getPixelsWide()) * actual->getPixelsHigh();
    // The level is a real picture, not a blank one: there is something to get wrong.
    EXPECT_GT(static_cast<double>(contrast) / pixels, 1.0);
    // What differs: the fine lines of the track's grid and the coins' rims fall on fewer
    // pixels before they are smoothed, and the copy is scaled up from fewer pixels. A blur of
    // the wrong radius is 7 levels off on average and 100 at the coins.
    EXPECT_LT(static_cast<double>(total) / pixels, 2.5) << "worst " << worst << ", " << far << " far off";
    EXPECT_LE(worst, 40);
    EXPECT_LT(static_cast<double>(far) / pixels, 0.01);
}

TEST_F(LevelPixelsTest, ThePausedFrameShowsThePictureAndLeavesTheLevelUnderItOut) {
    ASSERT_NE(openReady("Science", 6), nullptr);
    frames.advance(0.5f);
    scene->didClickPause(nullptr);
    frames.advance(0.5f);
    auto* pause = static_cast<Node*>(access->pauseLayer());
    ASSERT_NE(pause, nullptr);
    auto* blurred = dynamic_cast<Sprite*>(pause->getChildByName("blur"));
    ASSERT_NE(blurred, nullptr);
    // The level's backdrop covers the snapshot, and the blur of an opaque picture is opaque.
    EXPECT_TRUE(blurred->getTexture()->isOpaque());

    auto* backend = static_cast<GLES2RenderBackend*>(Director::getInstance()->getRenderer()->getBackend());
    auto readFrame = [&] {
        frames.step();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(backend->readFramePixels(rgba, w, h));
        return rgba;
    };
    const std::vector<uint8_t> paused = readFrame();
    // The backdrop, the track, the items, the coins and the HUD are all under the picture.
    EXPECT_GE(Director::getInstance()->getRenderer()->getCoveredCommandCount(), 20u);

    // The level hidden: not one pixel of the paused frame changes.
    std::vector<Node*> hidden;
    for (Node* child : scene->getChildren()) {
        if (child == pause || !child->isVisible()) continue;
        child->setVisible(false);
        hidden.push_back(child);
    }
    ASSERT_FALSE(hidden.empty());
    const std::vector<uint8_t> alone = readFrame();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getCoveredCommandCount(), 0u);
    ASSERT_EQ(paused.size(), alone.size());
    size_t differing = 0;
    for (size_t i = 0; i < paused.size(); ++i) differing += paused[i] != alone[i];
    EXPECT_EQ(differing, 0u);
    for (Node* child : hidden) child->setVisible(true);
}

}  // namespace
