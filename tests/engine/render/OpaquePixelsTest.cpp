// Opaque pictures on the GL backend, read back pixel by pixel: drawn without blending they
// give the pixels blending gave; what an opaque picture over the whole frame hides is left out
// without a pixel changing; a render target such a picture covers stays opaque; and the
// backend's count of the pixels its draws cover.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "GLTestSupport.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using gltest::Frame;

class OpaquePixelsTest : public gltest::GLFixture {
protected:
    /// A picture of `w` × `h` pixels (as many points at content scale 1, fewer here) of a
    /// colour that changes across it, opaque unless `holeAlpha` is below 255, which one pixel
    /// in a corner gets.
    static Texture2D* picture(int w, int h, uint8_t holeAlpha = 255) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(x * 255 / w);
                p[1] = static_cast<uint8_t>(y * 255 / h);
                p[2] = 140;
                p[3] = 255;
            }
        px[3] = holeAlpha;
        auto* t = new Texture2D();
        t->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, w, h,
                        Size(w / 1.875f, h / 1.875f));
        t->autorelease();
        return t;
    }

    static int worstDifference(const Frame& a, const Frame& b) {
        int worst = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Color4B p = a.at(x, y), q = b.at(x, y);
                worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                                  std::abs(p.a - q.a)});
            }
        return worst;
    }
};

TEST_F(OpaquePixelsTest, AnOpaquePictureWithoutBlendingGivesThePixelsBlendingGave) {
    START_GL_ENGINE();
    // The same picture over a striped ground, once opaque (drawn without blending), once with
    // one transparent pixel in a corner (so it is blended): every other pixel is the same.
    auto frameWith = [&](uint8_t holeAlpha, uint64_t& opaqueQuads) {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(Color4B(200, 30, 30, 255)));
        LayerColor* stripe = LayerColor::create(Color4B(20, 200, 60, 180), 384.f, 60.f);
        stripe->setPosition(Vec2(0.f, 200.f));
        scene->addChild(stripe);
        Sprite* sprite = Sprite::createWithTexture(picture(300, 400, holeAlpha));
        sprite->setPosition(Vec2(150.f, 250.f));
        sprite->setRotation(12.f);
        scene->addChild(sprite);
        Frame frame = renderScene(scene);
        opaqueQuads = _backend->getOpaqueQuadCount();
        return frame;
    };
    uint64_t opaqueQuads = 0, blendedOpaqueQuads = 0;
    const Frame opaque = frameWith(255, opaqueQuads);
    const Frame blended = frameWith(0, blendedOpaqueQuads);
    EXPECT_EQ(opaqueQuads, 1u);
    EXPECT_EQ(blendedOpaqueQuads, 0u);
    // The picture is there, not the ground under it.
    EXPECT_NE(opaque.atFromBottom(281, 469), Color4B(200, 30, 30, 255));
    // Only around the corner pixel that was transparent may the two differ.
    int differing = 0;
    for (int y = 0; y < opaque.height; ++y)
        for (int x = 0; x < opaque.width; ++x)
            if (opaque.at(x, y) != blended.at(x, y)) ++differing;
    EXPECT_LE(differing, 4) << "pixels that differ, all at the transparent corner";
}

TEST_F(OpaquePixelsTest, WhatAnOpaquePictureOverTheFrameHidesIsLeftOutAndChangesNoPixel) {
    START_GL_ENGINE();
    Scene* scene = Scene::create();
    std::vector<Node*> under;
    under.push_back(LayerColor::create(Color4B(0, 0, 250, 255)));
    Sprite* translucent = Sprite::createWithTexture(picture(200, 200, 0));
    translucent->setPosition(Vec2(100.f, 100.f));
    translucent->setOpacity(128);
    under.push_back(translucent);
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0.f, 0.f, 200.f, 200.f));
    clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    under.push_back(clip);
    for (Node* node : under) scene->addChild(node);
    // The cover: a picture of the whole frame, a bit larger and turned.
    Sprite* cover = Sprite::createWithTexture(picture(1200, 1200));
    cover->setPosition(Vec2(192.f, 256.f));
    cover->setRotation(7.f);
    scene->addChild(cover);
    Sprite* top = Sprite::createWithTexture(picture(120, 120, 0));
    top->setPosition(Vec2(300.f, 400.f));
    scene->addChild(top);

    const Frame covered = renderScene(scene);
    EXPECT_EQ(Director::getInstance()->getRenderer()->getCoveredCommandCount(), 3u)
        << "the colour layer, the translucent picture and the clipped layer inside its clip, left out";
    for (Node* node : under) node->setVisible(false);
    const Frame alone = renderScene(scene);
    EXPECT_EQ(Director::getInstance()->getRenderer()->getCoveredCommandCount(), 0u);
    EXPECT_EQ(worstDifference(covered, alone), 0);
}

TEST_F(OpaquePixelsTest, ARenderTargetAnOpaquePictureCoversStaysOpaqueAndKeepsItsColours) {
    START_GL_ENGINE();
    Renderer* renderer = Director::getInstance()->getRenderer();
    // The same draws over an opaque cover and over the same cover with one transparent
    // pixel in its corner (which leaves the target as blending makes it).
    auto draw = [&](uint8_t holeAlpha, Texture2D*& result) {
        RenderTexture* target = RenderTexture::create(64, 64, Texture2D::PixelFormat::RGBA8888, 0, 1.f);
        Sprite* cover = Sprite::createWithTexture(picture(120, 120, holeAlpha));
        cover->setAnchorPoint(Vec2::ZERO);
        // Straight alpha over the cover: blending alone would leave alpha below 1 here.
        Sprite* over = Sprite::createWithTexture(picture(30, 30, 255));
        over->setPosition(Vec2(32.f, 32.f));
        over->setOpacity(128);
        over->setColor(Color3B(255, 0, 0));
        target->beginWithClear(0.f, 0.f, 0.f, 0.f);
        cover->visit(renderer, AffineTransform::IDENTITY, 0);
        over->visit(renderer, AffineTransform::IDENTITY, 0);
        target->end();
        result = target->getTexture();
        result->retain();
        return target->getTexture()->isOpaque();
    };
    Texture2D* covered = nullptr;
    Texture2D* blended = nullptr;
    EXPECT_TRUE(draw(255, covered));
    EXPECT_FALSE(draw(0, blended));
    int lowestAlpha = 255;
    int worstColour = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            const Color4B a = covered->getPixel(x, y);
            lowestAlpha = std::min<int>(lowestAlpha, a.a);
            // The target's rows are top first; the transparent corner pixel is the picture's
            // first, at its top left.
            if (x < 3 && y < 3) continue;
            const Color4B b = blended->getPixel(x, y);
            worstColour = std::max({worstColour, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    EXPECT_EQ(lowestAlpha, 255);
    EXPECT_EQ(worstColour, 0);
    // At the middle the half-transparent red picture lies half over the cover's (127, 127,
    // 140): blended with it, not written over it.
    const Color4B middle = covered->getPixel(60, 60);
    EXPECT_NEAR(middle.r, 127, 3);
    EXPECT_NEAR(middle.g, 63, 3);
    EXPECT_NEAR(middle.b, 70, 3);
    EXPECT_LT(blended->getPixel(60, 60).a, 255) << "straight alpha over an uncovered target lowers its alpha";
    covered->release();
    blended->release();
}

TEST_F(OpaquePixelsTest, TheBackendCountsThePixelsItsDrawsCover) {
    START_GL_ENGINE();
    // 64 points are 120 pixels at content scale 1.875.
    Scene* scene = Scene::create();
    Sprite* whole = Sprite::createWithTexture(picture(120, 120));
    whole->setAnchorPoint(Vec2::ZERO);
    whole->setPosition(Vec2(100.f, 100.f));
    scene->addChild(whole);
    Sprite* halfOut = Sprite::createWithTexture(picture(120, 120));
    halfOut->setAnchorPoint(Vec2::ZERO);
    halfOut->setPosition(Vec2(-32.f, 300.f));
    scene->addChild(halfOut);
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(200.f, 100.f, 32.f, 64.f));
    Sprite* clipped = Sprite::createWithTexture(picture(120, 120));
    clipped->setAnchorPoint(Vec2::ZERO);
    clipped->setPosition(Vec2(200.f, 100.f));
    clip->addChild(clipped);
    scene->addChild(clip);

    renderScene(scene);
    EXPECT_EQ(_backend->getFramePixelsShaded(), 0.0) << "nothing is counted unless asked";
    _backend->setCountsPixels(true);
    renderScene(scene);
    _backend->setCountsPixels(false);
    // The whole one, the half inside the frame, the clipped half.
    EXPECT_NEAR(_backend->getFramePixelsShaded(), 14400.0 + 7200.0 + 7200.0, 1.0);
    EXPECT_EQ(_backend->getTargetPixelsShaded(), 0.0);
}

}  // namespace
