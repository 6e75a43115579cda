// The GL backend's frame, read back pixel by pixel: colour layers, sprites at the game's
// content scales, opacity and colour cascades, blend functions, draw nodes and scissor
// clipping.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "GLTestSupport.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using gltest::Frame;

// Draws small scenes off-screen through the GL backend and compares the pixels read back with
// colours worked out by hand. Each test starts the engine first, because that sets the content
// scale solidTexture divides by and the _backend pointer the tests use. It then builds a scene and
// calls renderScene, which runs one director frame and returns its pixels. Probes go through
// gltest::near, which allows 3 steps per channel by default and ignores alpha. The batching tests
// also read the backend's draw call count after the frame.
class FramePixelsTest : public gltest::GLFixture {};

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

TEST_F(FramePixelsTest, RedColourLayerFillsTheWholeFrame) {
    // The defaults make the design fill the frame exactly: 384 × 1.875 = 720 and 512 × 1.875 =
    // 960, the size asserted below.
    START_GL_ENGINE();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kRed));
    Frame frame = renderScene(scene);
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 960);
    // Misses are counted rather than expected one by one, so a wrong frame gives one failure
    // instead of up to 691,200. The tolerance is 0 because an opaque layer has nothing to blend
    // with.
    size_t notRed = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) notRed += !gltest::near(frame.at(x, y), kRed, 0);
    EXPECT_EQ(notRed, 0u) << "corner " << gltest::describe(frame.at(0, 0)) << ", far corner "
                          << gltest::describe(frame.at(719, 959));
}

TEST_F(FramePixelsTest, EmptySceneClearsToTheClearColour) {
    START_GL_ENGINE();
    // This has to follow the engine start, which creates the backend. Blue differs from the black
    // that the other tests find behind their nodes, so the probe can't pass on a default.
    _backend->setClearColor(Color4F(0.f, 0.f, 1.f, 1.f));
    Frame frame = renderScene(Scene::create());
    EXPECT_TRUE(gltest::near(frame.at(360, 480), kBlue)) << gltest::describe(frame.at(360, 480));
}

// A sprite whose texture has as many pixels as it covers lands pixel-exact on the frame.
struct ScaleCase {
    const char* name;
    Size frame;
    float contentScale;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of a dump of its bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class SpritePlacementTest : public gltest::GLFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SpritePlacementTest, SpriteLandsWhereItsNodeSaysTheRightWayUp) {
    const ScaleCase& c = GetParam();
    START_GL_ENGINE(c.frame, Size(384.f, 512.f), c.contentScale);
    // 60 × 40 pixels: the top four rows red, the rest green.
    std::vector<uint8_t> px(60 * 40 * 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // Four bytes a pixel, row after row from the top of the picture: pixel x = 5, y = 2
            // starts at byte (2 × 60 + 5) × 4 = 500.
            uint8_t* p = &px[(static_cast<size_t>(y) * 60 + x) * 4];
            p[0] = y < 4 ? 255 : 0;
            p[1] = y < 4 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    // The size in points is the pixel size divided by the content scale, which is what makes one
    // texel cover one frame pixel: at 1.875 the sprite is 32 points wide, and 32 × 1.875 = 60
    // pixels.
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, 60, 40,
                                      Size(60.f / c.contentScale, 40.f / c.contentScale)));
    texture->autorelease();
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(texture);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(96.f, 192.f));
    scene->addChild(sprite);
    Frame frame = renderScene(scene);

    // The frame is design × content scale pixels; the node's centre is 96 × scale, 192 × scale.
    const float s = c.contentScale;
    // At 1.875 the centre is pixel (180, 360) and the box starts at (150, 340); at 4.0 the centre
    // is (384, 768) and the box starts at (354, 748).
    const Rect expected(96.f * s - 30.f, 192.f * s - 20.f, 60.f, 40.f);
    // Either colour counts as drawn, so the bounds take in both the red and the green rows against
    // the black background.
    const Rect drawn = gltest::boundsOf(frame, [](const Color4B& p) { return p.r > 128 || p.g > 128; });
    EXPECT_NEAR(drawn.origin.x, expected.origin.x, 0.5f);
    EXPECT_NEAR(drawn.origin.y, expected.origin.y, 0.5f);
    EXPECT_NEAR(drawn.size.width, 60.f, 0.5f);
    EXPECT_NEAR(drawn.size.height, 40.f, 0.5f);
    // The picture's top rows are at the top of the box on screen.
    const int left = static_cast<int>(expected.origin.x);
    const int bottom = static_cast<int>(expected.origin.y);
    // 38 rows above the bottom of a 40-row box is picture row 1, one of the four red ones, and 2
    // rows above it is row 37, a green one. A picture drawn upside down would swap the two and
    // fail both probes.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(left + 30, bottom + 38), kRed))
        << gltest::describe(frame.atFromBottom(left + 30, bottom + 38));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(left + 30, bottom + 2), kGreen))
        << gltest::describe(frame.atFromBottom(left + 30, bottom + 2));
}

// Both frames are the 384 × 512 design times the scale, so only the pixel density differs. The
// names write 1.875 as 1_875 because GoogleTest accepts only letters, digits and underscores in
// them.
INSTANTIATE_TEST_SUITE_P(ContentScales, SpritePlacementTest,
                         ::testing::Values(ScaleCase{"small_set_1_875", Size(720.f, 960.f), 1.875f},
                                           ScaleCase{"large_set_4_0", Size(1536.f, 2048.f), 4.0f}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST_F(FramePixelsTest, SpriteInsideAMovedAndScaledParentFollowsTheParent) {
    START_GL_ENGINE(Size(400.f, 400.f), Size(400.f, 400.f), 1.f);
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setPosition(Vec2(100.f, 50.f));
    parent->setScale(2.f);
    scene->addChild(parent);
    Sprite* sprite = Sprite::createWithTexture(gltest::solidTexture(20, 10, kGreen));
    // With the anchor at zero the position is the sprite's bottom-left corner, so it can be
    // compared with the bounds directly.
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(Vec2(10.f, 20.f));
    parent->addChild(sprite);
    Frame frame = renderScene(scene);
    const Rect drawn = gltest::boundsOf(frame, [](const Color4B& p) { return p.g > 128; });
    // The parent scales the child's offset as well as its size: 100 + 2 × 10 = 120 and 50 + 2 × 20
    // = 90, while 20 × 10 becomes 40 × 20. The edges fall on whole pixels, so the comparison is
    // exact.
    EXPECT_EQ(drawn.origin.x, 120.f);
    EXPECT_EQ(drawn.origin.y, 90.f);
    EXPECT_EQ(drawn.size.width, 40.f);
    EXPECT_EQ(drawn.size.height, 20.f);
}

// White sprite over the black frame: the grey level shows the opacity that reached the quad.
struct OpacityCase {
    const char* name;
    uint8_t parentOpacity;
    // Whether the parent's opacity reaches the child; cascadeColor does the same for the colour.
    // The two are separate switches so that each can be tested alone.
    bool cascade;
    uint8_t childOpacity;
    Color3B parentColor;
    bool cascadeColor;
    Color4B expected;
};

void PrintTo(const OpacityCase& c, std::ostream* os) { *os << c.name; }

class OpacityCascadeTest : public gltest::GLFixture, public ::testing::WithParamInterface<OpacityCase> {};

TEST_P(OpacityCascadeTest, DrawnColourFollowsOpacityAndColourCascades) {
    const OpacityCase& c = GetParam();
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    parent->setOpacity(c.parentOpacity);
    parent->setCascadeOpacityEnabled(c.cascade);
    parent->setColor(c.parentColor);
    parent->setCascadeColorEnabled(c.cascadeColor);
    scene->addChild(parent);
    // A white texture leaves the tint unchanged, so the pixel read back is the opacity and colour
    // that arrived at the sprite.
    Sprite* sprite = Sprite::createWithTexture(gltest::solidTexture(100, 100, Color4B(255, 255, 255, 255)));
    sprite->setPosition(Vec2(100.f, 100.f));
    sprite->setOpacity(c.childOpacity);
    parent->addChild(sprite);
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(100, 100), c.expected))
        << "drawn " << gltest::describe(frame.atFromBottom(100, 100)) << ", expected " << gltest::describe(c.expected);
    // The sprite covers 50 to 150 on both axes, so this corner shows that the background stayed
    // black and the grey at the centre is the sprite's own.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(10, 10), kBlack));
}

const Color3B kWhite3(255, 255, 255);

// Over black, white at opacity 128 reads 128. When both nodes have 128 and the parent cascades,
// 128 × 128 / 255 gives about 64. The cases without a cascade keep the parent's value and switch
// off only the flag, so the child must stay white.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpacityCascadeTest,
    ::testing::Values(OpacityCase{"own_opacity", 255, false, 128, kWhite3, false, Color4B(128, 128, 128, 255)},
                      OpacityCase{"cascaded_from_parent", 128, true, 255, kWhite3, false, Color4B(128, 128, 128, 255)},
                      OpacityCase{"not_cascaded", 128, false, 255, kWhite3, false, Color4B(255, 255, 255, 255)},
                      OpacityCase{"cascade_multiplies", 128, true, 128, kWhite3, false, Color4B(64, 64, 64, 255)},
                      OpacityCase{"colour_cascaded", 255, false, 255, Color3B(255, 0, 0), true, kRed},
                      OpacityCase{"colour_not_cascaded", 255, false, 255, Color3B(255, 0, 0), false,
                                  Color4B(255, 255, 255, 255)}),
    [](const ::testing::TestParamInfo<OpacityCase>& info) { return info.param.name; });

TEST_F(FramePixelsTest, AdditiveBlendAddsAndDefaultBlendCovers) {
    START_GL_ENGINE(Size(200.f, 100.f), Size(200.f, 100.f), 1.f);
    Scene* scene = Scene::create();
    // Left: green over red with the default blend; right: the same with additive blending.
    for (int i = 0; i < 2; ++i) {
        Sprite* under = Sprite::createWithTexture(gltest::solidTexture(100, 100, Color4B(200, 0, 0, 255)));
        Sprite* over = Sprite::createWithTexture(gltest::solidTexture(100, 100, Color4B(0, 200, 0, 255)));
        // The centres are 50 and 150, so the two pairs of 100-pixel sprites fill the frame side by
        // side without touching.
        under->setPosition(Vec2(50.f + 100.f * i, 50.f));
        over->setPosition(Vec2(50.f + 100.f * i, 50.f));
        if (i == 1) over->setBlendFunc(BlendFunc::ADDITIVE);
        // The order matters: the later child is drawn over the earlier one, and the left probe
        // expects green to cover red.
        scene->addChild(under);
        scene->addChild(over);
    }
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 50), Color4B(0, 200, 0, 255)))
        << gltest::describe(frame.atFromBottom(50, 50));
    // Additive blending sums the channels: (200, 0, 0) + (0, 200, 0) = (200, 200, 0). The left
    // pair, with the same colours, keeps only the upper one.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 50), Color4B(200, 200, 0, 255)))
        << gltest::describe(frame.atFromBottom(150, 50));
}

TEST_F(FramePixelsTest, DrawNodeFillsRectsDotsAndWideLines) {
    START_GL_ENGINE(Size(300.f, 200.f), Size(300.f, 200.f), 1.f);
    Scene* scene = Scene::create();
    DrawNode* draw = DrawNode::create();
    draw->drawSolidRect(Vec2(10.f, 10.f), Vec2(60.f, 40.f), Color4F(1.f, 0.f, 0.f, 1.f));
    draw->drawDot(Vec2(150.f, 100.f), 20.f, Color4F(0.f, 1.f, 0.f, 1.f));
    draw->setLineWidth(6.f);
    draw->drawLine(Vec2(200.f, 150.f), Vec2(290.f, 150.f), Color4F(0.f, 0.f, 1.f, 1.f));
    scene->addChild(draw);
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(35, 25), kRed)) << gltest::describe(frame.atFromBottom(35, 25));
    // The rectangle ends at x = 60, so this pixel is 10 past its right edge.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(70, 25), kBlack));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 100), kGreen));
    // The radius is 20 around y = 100, so 115 lies inside the dot and 125, probed next, lies 5
    // beyond its edge.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 115), kGreen));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 125), kBlack));
    // The line is 6 points wide: 3 above and below its centre.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(245, 151), kBlue)) << gltest::describe(frame.atFromBottom(245, 151));
    // The line covers y from 147 to 153: row 148 is inside near the lower edge, and row 156 is
    // clear of the upper one.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(245, 148), kBlue));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(245, 156), kBlack));
}

TEST_F(FramePixelsTest, ClippingRectangleNodeScissorsItsChildrenAndNotItsSiblings) {
    START_GL_ENGINE();  // 1.875 pixels per point
    Scene* scene = Scene::create();
    ClippingRectangleNode* clip = ClippingRectangleNode::create(Rect(0.f, 0.f, 192.f, 256.f));
    // A layer created without a size covers the whole design, so red would reach the probes
    // outside the clip if the scissor did not cut it.
    clip->addChild(LayerColor::create(kRed));
    scene->addChild(clip);
    LayerColor* sibling = LayerColor::create(kBlue, 40.f, 40.f);
    sibling->setPosition(Vec2(300.f, 400.f));
    scene->addChild(sibling);
    Frame frame = renderScene(scene);
    // The clip is the bottom-left quarter: 360 × 480 pixels.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(359, 479), kRed)) << gltest::describe(frame.atFromBottom(359, 479));
    // Columns 0 to 359 are inside the clip. Probing 361 rather than 360 leaves one pixel for
    // rounding at the edge.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(361, 100), kBlack)) << gltest::describe(frame.atFromBottom(361, 100));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(100, 481), kBlack));
    // 15 / 8 is the content scale in integers: 300 × 15 / 8 = 562 and 400 × 15 / 8 = 750, and the
    // extra 10 moves the probe inside the 75-pixel square. The sibling comes after the clip and
    // lies outside it, so a scissor left on would hide it.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(300 * 15 / 8 + 10, 400 * 15 / 8 + 10), kBlue));
}

TEST_F(FramePixelsTest, NestedClippingRectanglesIntersect) {
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    Scene* scene = Scene::create();
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0.f, 0.f, 100.f, 200.f));
    // The inner clip spans x 50 to 200 and y 0 to 100, the outer one x 0 to 100 and y 0 to 200, so
    // red may show only at x 50 to 100, y 0 to 100.
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(50.f, 0.f, 150.f, 100.f));
    inner->addChild(LayerColor::create(kRed));
    outer->addChild(inner);
    scene->addChild(outer);
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(75, 50), kRed));
    // Inside the outer clip only. The next probe, x = 125, is inside the inner clip only, and the
    // last, y = 150, is above the inner one; either clip applied alone would turn at least one of
    // the three red.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(25, 50), kBlack));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(125, 50), kBlack));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(75, 150), kBlack));
}

TEST_F(FramePixelsTest, TextureChangesAreUploadedAgain) {
    START_GL_ENGINE(Size(100.f, 100.f), Size(100.f, 100.f), 1.f);
    Scene* scene = Scene::create();
    Texture2D* texture = gltest::solidTexture(100, 100, kRed);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(Vec2(50.f, 50.f));
    scene->addChild(sprite);
    // This frame makes the backend use the red pixels first; without it, the green below could
    // come from a first upload and prove nothing about a change.
    EXPECT_TRUE(gltest::near(renderScene(scene).atFromBottom(50, 50), kRed));
    // The same texture object is refilled in place and the sprite is left alone, so the backend
    // has to notice the new contents and not a new texture.
    texture->fillPixels(kGreen);
    EXPECT_TRUE(gltest::near(renderScene(scene).atFromBottom(50, 50), kGreen));
}

TEST_F(FramePixelsTest, SpritesOfOneTextureAreBatchedIntoOneDraw) {
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    Scene* scene = Scene::create();
    Texture2D* texture = gltest::solidTexture(8, 8, kGreen);
    for (int i = 0; i < 50; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        // The sprites are 8 wide and 3 apart, so neighbours overlap; with one texture that must
        // not split the call. The last is centred at 4 + 3 × 49 = 151 and covers the probe at x =
        // 150.
        sprite->setPosition(Vec2(4.f + 3.f * i, 100.f));
        scene->addChild(sprite);
    }
    Frame frame = renderScene(scene);
    EXPECT_EQ(_backend->getDrawCallCount(), 1u);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 100), kGreen));
}

// Quads of one texture join one call past quads of another texture that they do not overlap;
// where they overlap, the order of drawing holds and the call is split.
TEST_F(FramePixelsTest, QuadsOfATextureJoinOneCallWhereNothingInBetweenOverlapsThem) {
    struct Placed {
        // Also the index into the textures array below, so the two must keep the same order.
        int texture;  // 0: red, 1: blue
        float x, y;   // centre (points); every sprite is 20 × 20
    };
    struct Probe {
        int x, y;  // pixels from the bottom-left
        Color4B color;
    };
    // Each sprite reaches 10 from its centre. In the second case blue covers x 50 to 70 and the
    // later red 55 to 75, so red cannot move ahead of blue: red, blue, red is 3 calls. In the
    // third the later red covers 90 to 110, clear of the blue at 15 to 35, and joins the first
    // red. In the last the two blues share a call, but red at 125 to 145 meets the second one at
    // 130 to 150.
    const struct {
        const char* name;
        std::vector<Placed> sprites;
        uint64_t calls;
        std::vector<Probe> probes;
    } cases[] = {
        {"apart, interleaved: one call a texture",
         {{0, 20, 20}, {1, 60, 20}, {0, 100, 20}, {1, 140, 20}, {0, 180, 20}, {1, 20, 60}, {0, 60, 60}},
         2,
         {{20, 20, kRed}, {60, 20, kBlue}, {180, 20, kRed}, {60, 60, kRed}, {100, 60, kBlack}}},
        {"the later red one lies on the blue one: drawn after it",
         {{0, 20, 20}, {1, 60, 20}, {0, 65, 20}},
         3,
         {{20, 20, kRed}, {52, 20, kBlue}, {60, 20, kRed}}},
        {"the blue one lies on the first red one only: the second red one joins the first",
         {{0, 20, 20}, {1, 25, 20}, {0, 100, 20}},
         2,
         {{12, 20, kRed}, {25, 20, kBlue}, {100, 20, kRed}}},
        {"a blue one between the red ones where the later one lands keeps them apart",
         {{0, 20, 20}, {1, 100, 100}, {1, 140, 100}, {0, 135, 100}},
         3,
         {{20, 20, kRed}, {100, 100, kBlue}, {128, 100, kRed}, {146, 100, kBlue}}},
    };
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    // Created after the engine start, since solidTexture asks the Director for the content scale;
    // at 1 the 20 pixels are 20 points, as the case table assumes.
    Texture2D* textures[] = {gltest::solidTexture(20, 20, kRed), gltest::solidTexture(20, 20, kBlue)};
    // Kept between the cases, when no sprite holds them.
    Node* keeper = Node::create();
    // The keeper is in no scene, so this reference is what holds it, and through its sprites the
    // textures, across the frames of all cases. It is paired with the release after the loop.
    keeper->retain();
    for (Texture2D* texture : textures) keeper->addChild(Sprite::createWithTexture(texture));
    Scene* scene = Scene::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the children are replaced. The scene stays the running one, and the counts and
        // probes belong to the current case alone.
        scene->removeAllChildren();
        for (const Placed& p : c.sprites) {
            Sprite* sprite = Sprite::createWithTexture(textures[p.texture]);
            sprite->setPosition(Vec2(p.x, p.y));
            // Sprites are added in table order, which is the drawing order the expected overlaps
            // rely on.
            scene->addChild(sprite);
        }
        Frame frame = renderScene(scene);
        EXPECT_EQ(_backend->getDrawCallCount(), c.calls);
        // One quad for each sprite shows that the low call count comes from joining quads and not
        // from leaving some out.
        EXPECT_EQ(_backend->getQuadCount(), c.sprites.size());
        for (const Probe& probe : c.probes)
            EXPECT_TRUE(gltest::near(frame.atFromBottom(probe.x, probe.y), probe.color))
                << probe.x << ", " << probe.y << ": " << gltest::describe(frame.atFromBottom(probe.x, probe.y));
    }
    keeper->release();
}

// Sprites that each carry a program state of their own, all of the same built-in program and
// without values of their own, draw as one; a state with a value of its own starts a new call.
TEST_F(FramePixelsTest, OwnStatesOfTheSameBuiltInProgramShareADraw) {
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    Scene* scene = Scene::create();
    Texture2D* texture = gltest::solidTexture(8, 8, kGreen);
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);
    for (int i = 0; i < 20; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Every sprite gets a state object of its own around the one cached program, so a renderer
        // that told states apart by their address would need 20 calls here.
        sprite->setGLProgramState(GLProgramState::create(program));
        // Spaced by their own width, the sprites lie edge to edge; number 18, centred at 148,
        // covers the probe at x = 150.
        sprite->setPosition(Vec2(4.f + 8.f * i, 100.f));
        scene->addChild(sprite);
    }
    Frame frame = renderScene(scene);
    EXPECT_EQ(_backend->getDrawCallCount(), 1u);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 100), kGreen));

    Sprite* tinted = Sprite::createWithTexture(texture);
    GLProgramState* own = GLProgramState::create(program);
    // Holding a value is what sets this state apart from the 20 before it; program and texture are
    // the same.
    own->setUniformFloat("u_unused", 1.f);
    tinted->setGLProgramState(own);
    // At y = 150 the sprite is clear of the row at y = 100, so an overlap can't be the reason for
    // the second call.
    tinted->setPosition(Vec2(100.f, 150.f));
    scene->addChild(tinted);
    renderScene(scene);
    // One call for the row of 20 and one for the sprite whose state has its own value.
    EXPECT_EQ(_backend->getDrawCallCount(), 2u);
}

}  // namespace
