// The blurred picture behind popups, drawn by the GL backend off-screen: the two-pass blur
// gives the picture the one-pass blur gave; the copy of a screen with its backdrop is opaque,
// so a popup over it leaves the screen out, and the copy of what has no backdrop is not.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../../engine/render/GLTestSupport.h"
#include "Helpers/EffectBlur.h"
#include "Helpers/EffectSprite.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/PopupLayer.h"
#include "Scenes/MenuFrame.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;

class BlurPictureTest : public gltest::GLFixture {};

/// A 720 × 960 pixel picture full of detail: stripes, hard-edged blocks and a noisy band.
Texture2D* detailedPicture() {
    const int w = 720, h = 960;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    unsigned seed = 7;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            seed = seed * 1103515245u + 12345u;
            const bool block = ((x / 40) + (y / 56)) % 2 == 0;
            p[0] = static_cast<uint8_t>(block ? 230 : 20);
            p[1] = static_cast<uint8_t>((x % 9) < 4 ? 200 : 40);
            p[2] = static_cast<uint8_t>(y > 400 && y < 600 ? (seed >> 16) & 0xFF : (y * 255) / h);
            p[3] = 255;
        }
    }
    auto* texture = new Texture2D();
    const float scale = Director::getInstance()->getContentScaleFactor();
    texture->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size(w / scale, h / scale));
    texture->autorelease();
    return texture;
}

/// The picture as the one-pass blur drew it: the whole tent grid in one shader pass, at half size.
Texture2D* onePassBlur(Texture2D* picture, const Size& size) {
    EffectSprite* sprite = EffectSprite::createWithTexture(picture, Rect(0.f, 0.f, size.width, size.height));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setScale(0.5f);
    EffectBlur* blur = EffectBlur::create();
    if (!blur) return nullptr;
    blur->setBlurRadius(15.f);
    sprite->setEffect(blur);
    RenderTexture* target = RenderTexture::create(static_cast<int>(size.width * 0.5f),
                                                  static_cast<int>(size.height * 0.5f),
                                                  Texture2D::PixelFormat::RGBA8888, RenderTexture::DEPTH24_STENCIL8);
    target->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
    sprite->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    target->end();
    return target->getTexture();
}

TEST_F(BlurPictureTest, TwoPassBlurMatchesTheOnePassPictureAtEveryPixel) {
    START_GL_ENGINE();  // 720 × 960 frame, content scale 1.875
    Texture2D* picture = detailedPicture();
    Sprite* source = Sprite::createWithTexture(picture);
    const Size size = source->getContentSize();

    Texture2D* expected = onePassBlur(picture, size);
    ASSERT_NE(expected, nullptr);
    Sprite* blurred = GameUtils::blurSprite(source, 0.5f);
    ASSERT_NE(blurred, nullptr);
    Texture2D* actual = blurred->getTexture();
    ASSERT_EQ(actual->getPixelsWide(), expected->getPixelsWide());
    ASSERT_EQ(actual->getPixelsHigh(), expected->getPixelsHigh());

    int worst = 0;
    long total = 0;
    long sharpEdges = 0;
    for (int y = 0; y < actual->getPixelsHigh(); ++y) {
        for (int x = 0; x < actual->getPixelsWide(); ++x) {
            const Color4B a = actual->getPixel(x, y);
            const Color4B e = expected->getPixel(x, y);
            const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
            total += d;
            worst = std::max(worst, d);
            if (x > 0) {
                // The stripes (4 pixels on, 5 off at full size) must be smoothed away.
                const Color4B left = actual->getPixel(x - 1, y);
                if (std::abs(a.g - left.g) > 60) ++sharpEdges;
            }
        }
    }
    // The weights are the same; what differs is rounding: the intermediate picture is kept at
    // 8 bits a channel, and the one-pass blur's 121 filtered taps each round their sample
    // position (on the fine 9-pixel stripes, a few levels off the exact blur).
    EXPECT_LE(worst, 8);
    const double pixels = static_cast<double>(actual->getPixelsWide()) * actual->getPixelsHigh();
    EXPECT_LT(static_cast<double>(total) / pixels, 2.0);
    EXPECT_EQ(sharpEdges, 0);
}

TEST_F(BlurPictureTest, APopupOverTheOpaqueCopyOfAScreenLeavesTheScreenOutAndNoPixelChanges) {
    START_GL_ENGINE();
    FileUtils::getInstance()->setSearchPaths({"PVResources"});
    FileUtils::getInstance()->setSearchResolutionsOrder({"resources-iphonehd"});
    struct Case {
        const char* what;
        bool backdrop;
    };
    for (const Case& c : {Case{"a menu screen on its backdrop", true}, Case{"rows without a backdrop", false}}) {
        Scene* scene = Scene::create();
        Layer* screen = Layer::create();
        scene->addChild(screen);
        if (c.backdrop) {
            BackgroundLayer* backdrop = BackgroundLayer::create("menu");
            ASSERT_NE(backdrop, nullptr);
            screen->addChild(backdrop);
        }
        for (int i = 0; i < 5; ++i) {
            Sprite* row = Sprite::createWithTexture(detailedPicture());
            row->setScale(0.2f);
            row->setPosition(Vec2(120.f + 30.f * i, 100.f + 70.f * i));
            screen->addChild(row);
        }
        renderScene(scene);
        // As the home screen shows a past game's result: the copy under a dimming popup.
        PopupLayer* popup = PopupLayer::create();
        ASSERT_NE(popup, nullptr);
        popup->setOpacity(170);
        Sprite* copy = MenuFrame::blurredCopy(screen);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getTexture()->isOpaque(), c.backdrop) << c.what;
        popup->addChild(copy, -1);
        screen->addChild(popup, 1000);

        const gltest::Frame shown = renderScene(scene);
        const size_t covered = Director::getInstance()->getRenderer()->getCoveredCommandCount();
        if (!c.backdrop) {
            EXPECT_EQ(covered, 0u) << c.what << ": the screen shows through where the copy is clear";
            continue;
        }
        EXPECT_GT(covered, 5u) << c.what;
        for (Node* child : screen->getChildren()) {
            if (child != popup) child->setVisible(false);
        }
        const gltest::Frame alone = renderScene(scene);
        size_t differing = 0;
        for (size_t i = 0; i < shown.rgba.size(); ++i) differing += shown.rgba[i] != alone.rgba[i];
        EXPECT_EQ(differing, 0u) << c.what;
    }
}

}  // namespace
