// Stencil clipping on the GL backend: masks, inverted masks, the alpha threshold and nesting.

#include <gtest/gtest.h>

#include <ostream>

#include "GLTestSupport.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using gltest::Frame;

// Black is what the tests expect wherever nothing was drawn, so the checks rely on the frame being
// cleared to black.
const Color4B kRed(255, 0, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

// 200 × 200 frame at one pixel per point.
class ClippingPixelsTest : public gltest::GLFixture {
protected:
    // Each test calls this first and then checks IsSkipped() and HasFatalFailure(), because a skip
    // or fatal failure raised in a helper ends only the helper, not the test body.
    void start() { startEngine(Size(200.f, 200.f), Size(200.f, 200.f), 1.f); }

    // The rectangle is opaque white, a colour no test expects on screen, so a stencil drawn by
    // mistake stands out from red, blue and black.
    static DrawNode* rectStencil(const Vec2& from, const Vec2& to) {
        DrawNode* stencil = DrawNode::create();
        stencil->drawSolidRect(from, to, Color4F(1.f, 1.f, 1.f, 1.f));
        return stencil;
    }
};

// redLeft and redRight are the answers expected at x = 50 and x = 150, on either side of the
// stencil's edge at x = 100.
struct MaskCase {
    const char* name;
    bool inverted;
    bool redLeft;
    bool redRight;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class StencilMaskTest : public ClippingPixelsTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(StencilMaskTest, ContentShowsOnlyWhereTheStencilSays) {
    const MaskCase& c = GetParam();
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    Scene* scene = Scene::create();
    ClippingNode* clip = ClippingNode::create(rectStencil(Vec2(0.f, 0.f), Vec2(100.f, 200.f)));
    clip->setInverted(c.inverted);
    // The layer must cover both halves, since the inverted case expects red at x = 150.
    clip->addChild(LayerColor::create(kRed));
    scene->addChild(clip);
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 100), c.redLeft ? kRed : kBlack))
        << gltest::describe(frame.atFromBottom(50, 100));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 100), c.redRight ? kRed : kBlack))
        << gltest::describe(frame.atFromBottom(150, 100));
    // The stencil itself is never drawn in colour.
    EXPECT_FALSE(gltest::near(frame.atFromBottom(150, 100), Color4B(255, 255, 255, 255)));
}

// The last argument turns each case name into a test name suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StencilMaskTest,
                         ::testing::Values(MaskCase{"masked", false, true, false},
                                           MaskCase{"inverted", true, false, true}),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST_F(ClippingPixelsTest, AlphaThresholdDropsTransparentStencilPixels) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    // Stencil picture: left half opaque, right half fully transparent.
    std::vector<uint8_t> px(200 * 200 * 4, 255);
    // Only the alpha byte changes: pixel (100, 0) has it at (0 * 200 + 100) * 4 + 3 = 403. All
    // rows are alike, so a vertical flip of the texture would not alter the result.
    for (int y = 0; y < 200; ++y)
        for (int x = 100; x < 200; ++x) px[(static_cast<size_t>(y) * 200 + x) * 4 + 3] = 0;
    for (float threshold : {0.5f, 1.f}) {
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, 200, 200,
                                          Size(200.f, 200.f)));
        texture->autorelease();
        Sprite* stencil = Sprite::createWithTexture(texture);
        // The picture is as large as the frame and centred in it, so its transparent half starts
        // at x = 100.
        stencil->setPosition(Vec2(100.f, 100.f));
        Scene* scene = Scene::create();
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(threshold);
        clip->addChild(LayerColor::create(kRed));
        scene->addChild(clip);
        Frame frame = renderScene(scene);
        EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 100), kRed)) << "threshold " << threshold;
        // With a threshold the transparent half masks nothing; at 1 every drawn pixel counts.
        EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 100), threshold < 1.f ? kBlack : kRed))
            << "threshold " << threshold << ": " << gltest::describe(frame.atFromBottom(150, 100));
    }
}

// The outer stencil keeps x below 100 and the inner one y below 100, so red may appear only in the
// lower left quarter.
TEST_F(ClippingPixelsTest, NestedClippingNodesShowTheIntersection) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    Scene* scene = Scene::create();
    ClippingNode* outer = ClippingNode::create(rectStencil(Vec2(0.f, 0.f), Vec2(100.f, 200.f)));
    ClippingNode* inner = ClippingNode::create(rectStencil(Vec2(0.f, 0.f), Vec2(200.f, 100.f)));
    inner->addChild(LayerColor::create(kRed));
    outer->addChild(inner);
    // Drawn after the inner node ends: clipped by the outer stencil only.
    LayerColor* afterInner = LayerColor::create(kBlue, 200.f, 30.f);
    // The blue band spans y 150 to 180, wholly outside the inner stencil. Blue at (50, 160) shows
    // the inner mask has ended, and black at (150, 160) shows the outer one still holds.
    afterInner->setPosition(Vec2(0.f, 150.f));
    outer->addChild(afterInner);
    scene->addChild(outer);
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 50), kRed));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 50), kBlack));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 120), kBlack));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 120), kBlack));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 160), kBlue));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 160), kBlack));
}

TEST_F(ClippingPixelsTest, DrawingAfterTheClippingNodeIsNotMasked) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    Scene* scene = Scene::create();
    ClippingNode* clip = ClippingNode::create(rectStencil(Vec2(0.f, 0.f), Vec2(20.f, 20.f)));
    clip->addChild(LayerColor::create(kRed));
    scene->addChild(clip);
    // This layer covers the 20 by 20 clipped area and reaches beyond it, so (90, 90) would stay
    // black if the mask outlived its node.
    scene->addChild(LayerColor::create(kBlue, 100.f, 100.f));
    // Two frames: the stencil bits of the first must not leak into the second.
    renderScene(scene);
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(10, 10), kBlue));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(90, 90), kBlue));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 150), kBlack));
}

}  // namespace
