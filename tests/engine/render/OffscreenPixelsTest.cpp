// Render textures as framebuffers and shader programs on the GL backend.

#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Shaders.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

using namespace engine;
using gltest::Frame;

const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kBlack(0, 0, 0, 255);

class RenderTexturePixelsTest : public gltest::GLFixture {};

// Red bottom half, blue top half, `w` × `h` points.
DrawNode* twoBands(float w, float h) {
    // The node is handed back without a reference held for the caller. Code that draws it at once
    // can use it as it is; code that draws it later must retain it, as the mid-frame test below
    // does. y runs up here, so the rectangle starting at y = 0 is the bottom band.
    DrawNode* node = DrawNode::create();
    node->drawSolidRect(Vec2(0.f, 0.f), Vec2(w, h / 2.f), Color4F(1.f, 0.f, 0.f, 1.f));
    node->drawSolidRect(Vec2(0.f, h / 2.f), Vec2(w, h), Color4F(0.f, 0.f, 1.f, 1.f));
    return node;
}

// The subtree is never added to a scene: visiting it by hand between beginWithClear and end is
// what sends its drawing into the texture. The test then checks the same picture twice, in the
// stored pixels (y down) and on screen (y up), because a flip in one of them could be hidden by a
// second flip in the other.
TEST_F(RenderTexturePixelsTest, CapturesASubtreeTheRightWayUp) {
    START_GL_ENGINE();  // content scale 1.875
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    Texture2D* texture = rt->getTexture();
    // 64 × 1.875 = 120 and 32 × 1.875 = 60: the size is given in points and the pixels follow the
    // content scale.
    ASSERT_EQ(texture->getPixelsWide(), 120);
    ASSERT_EQ(texture->getPixelsHigh(), 60);
    DrawNode* bands = twoBands(64.f, 32.f);
    rt->beginWithClear(0.f, 0.f, 0.f, 0.f);
    bands->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    rt->end();

    // Stored top row first: the blue band is in the first rows.
    EXPECT_TRUE(gltest::near(texture->getPixel(60, 2), kBlue)) << gltest::describe(texture->getPixel(60, 2));
    // Row 57 of 60 counted from the top lies about 2 pixels above the bottom edge, inside the red
    // band.
    EXPECT_TRUE(gltest::near(texture->getPixel(60, 57), kRed)) << gltest::describe(texture->getPixel(60, 57));
    // The texture was cleared to alpha 0, so an alpha of 255 has to come from the band drawn over
    // it.
    EXPECT_EQ(texture->getPixel(60, 57).a, 255);

    // Its sprite on screen shows it upright too.
    Scene* scene = Scene::create();
    // (192, 256) points are frame pixel (360, 480). The sprite is centred there and 60 pixels
    // high, so it covers rows 450 to 510: row 500 is in the blue band, row 460 in the red one, and
    // row 520 is already past the top edge, where the empty frame is black.
    rt->setPosition(Vec2(192.f, 256.f));
    scene->addChild(rt);
    Frame frame = renderScene(scene);
    EXPECT_TRUE(gltest::near(frame.atFromBottom(360, 480 + 20), kBlue)) << gltest::describe(frame.atFromBottom(360, 500));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(360, 480 - 20), kRed)) << gltest::describe(frame.atFromBottom(360, 460));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(360, 480 + 40), kBlack));
}

// With a content scale of 1, points and pixels are the same, so the coordinates below need no
// conversion except for the direction of y.
TEST_F(RenderTexturePixelsTest, BeginWithoutClearDrawsOverWhatIsThere) {
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    RenderTexture* rt = RenderTexture::create(40, 40);
    ASSERT_NE(rt, nullptr);
    // clear works outside a begin/end pair and gives the later begin something to preserve.
    rt->clear(0.f, 1.f, 0.f, 1.f);
    DrawNode* spot = DrawNode::create();
    spot->drawSolidRect(Vec2(0.f, 0.f), Vec2(10.f, 10.f), Color4F(1.f, 0.f, 0.f, 1.f));
    rt->begin();
    spot->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    rt->end();
    Texture2D* texture = rt->getTexture();
    // The spot covers the bottom 10 of 40 rows, which are stored rows 30 to 39, so (5, 35) is
    // inside it. (30, 5) lies outside and still has to show the earlier green; a begin that
    // cleared would lose it.
    EXPECT_TRUE(gltest::near(texture->getPixel(5, 35), kRed)) << gltest::describe(texture->getPixel(5, 35));
    EXPECT_TRUE(gltest::near(texture->getPixel(30, 5), kGreen)) << gltest::describe(texture->getPixel(30, 5));
}

// The resolution factor may change how many pixels are stored, but neither the size in points nor
// where a drawing lands. Callers can therefore lower it without touching their layout.
TEST_F(RenderTexturePixelsTest, AReducedResolutionKeepsThePointsAndDrawsWhereFullResolutionDoes) {
    START_GL_ENGINE();  // content scale 1.875: 64 points are 120 pixels at full resolution
    RenderTexture* rt = RenderTexture::create(64, 32, Texture2D::PixelFormat::RGBA8888, 0, 0.5f);
    ASSERT_NE(rt, nullptr);
    Texture2D* texture = rt->getTexture();
    // 64 × 1.875 × 0.5 = 60 and 32 × 1.875 × 0.5 = 30.
    EXPECT_EQ(texture->getPixelsWide(), 60);
    EXPECT_EQ(texture->getPixelsHigh(), 30);
    EXPECT_EQ(texture->getContentSize(), Size(64.f, 32.f));
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(64.f, 32.f));
    // A red square in the bottom-left quarter (32 × 16 points) fills the same share of pixels.
    DrawNode* spot = DrawNode::create();
    spot->drawSolidRect(Vec2(0.f, 0.f), Vec2(32.f, 16.f), Color4F(1.f, 0.f, 0.f, 1.f));
    rt->beginWithClear(0.f, 1.f, 0.f, 1.f);
    spot->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    rt->end();
    // The square's 32 × 16 points become 30 × 15 pixels, stored in columns 0 to 29 and rows 15 to
    // 29. The samples sit close to both inner edges: (28, 16) is just inside the corner, (31, 16)
    // just right of it and (28, 13) just above it, so a scale or offset wrong by a few pixels
    // fails.
    const struct {
        int x, y;  // pixels, y from the top
        Color4B color;
    } cases[] = {{1, 28, kRed}, {28, 16, kRed}, {31, 16, kGreen}, {28, 13, kGreen}, {58, 1, kGreen}};
    for (const auto& c : cases)
        EXPECT_TRUE(gltest::near(texture->getPixel(c.x, c.y), c.color))
            << c.x << ", " << c.y << ": " << gltest::describe(texture->getPixel(c.x, c.y));

    // Zero, a negative factor and one above full resolution are refused with a null result, not
    // clamped to something usable.
    for (float bad : {0.f, -0.5f, 1.5f})
        EXPECT_EQ(RenderTexture::create(64, 32, Texture2D::PixelFormat::RGBA8888, 0, bad), nullptr) << bad;
}

// The red layer fills the whole 40 × 40 target, so black in the right half can come from the
// stencil alone. This needs a stencil buffer that works while the texture is the render target,
// not just in the window's frame.
TEST_F(RenderTexturePixelsTest, StencilClippingWorksInsideARenderTexture) {
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    RenderTexture* rt = RenderTexture::create(40, 40);
    ASSERT_NE(rt, nullptr);
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0.f, 0.f), Vec2(20.f, 40.f), Color4F(1.f, 1.f, 1.f, 1.f));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(LayerColor::create(kRed, 40.f, 40.f));
    // The clipping node is not part of a running scene, which would otherwise call onEnter and
    // onExit for it. The test makes both calls itself, around the drawing, so that they stay
    // paired.
    clip->onEnter();
    rt->beginWithClear(0.f, 0.f, 0.f, 1.f);
    clip->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    rt->end();
    clip->onExit();
    // Both samples are in the same row: x = 10 is within the stencil's 0 to 20, x = 30 is beyond
    // it.
    EXPECT_TRUE(gltest::near(rt->getTexture()->getPixel(10, 20), kRed));
    EXPECT_TRUE(gltest::near(rt->getTexture()->getPixel(30, 20), kBlack));
}

// A capture switches the render target while the scene's own frame is under way. The checks cover
// both sides of that: the backdrop still reaches the whole frame, and the captured picture shows
// at the texture's place.
TEST_F(RenderTexturePixelsTest, RenderTextureInTheMiddleOfAFrameLeavesTheFrameIntact) {
    START_GL_ENGINE(Size(200.f, 200.f), Size(200.f, 200.f), 1.f);
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(kBlue));
    RenderTexture* rt = RenderTexture::create(20, 20);
    scene->addChild(rt);
    rt->setPosition(Vec2(150.f, 150.f));
    // Drawn from a scheduled update, as the game's blur captures are.
    DrawNode* spot = twoBands(20.f, 20.f);
    // The scheduled lambda keeps a raw pointer and no parent owns the node, so this reference is
    // what keeps it alive until the update has run. Because the lambda stays scheduled after the
    // release below, no further frame of this scene may be run from there on. The render texture
    // needs no such care, as it is a child of the scene.
    spot->retain();
    scene->schedule(
        [rt, spot](float) {
            rt->beginWithClear(0.f, 0.f, 0.f, 1.f);
            spot->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
            rt->end();
        },
        "capture");
    Frame frame = renderScene(scene);
    spot->release();
    EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 50), kBlue));
    // The texture covers 140 to 160 in both directions. Red at row 145 is the telling sample,
    // since the upper band has the backdrop's colour.
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 145), kRed)) << gltest::describe(frame.atFromBottom(150, 145));
    EXPECT_TRUE(gltest::near(frame.atFromBottom(150, 155), kBlue)) << gltest::describe(frame.atFromBottom(150, 155));
}

class ShaderPixelsTest : public gltest::GLFixture {
protected:
    // 64 × 64 pixels: left half white, right half black, opaque.
    static Texture2D* edgeTexture() {
        // All bytes start at 255, which makes the picture white and opaque. The loop then zeroes
        // just the three colour bytes of the right half, so alpha stays 255 there.
        std::vector<uint8_t> px(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y)
            for (int x = 32; x < 64; ++x) {
                // Four bytes per pixel, rows stored one after the other: pixel (32, 1) starts at
                // byte (64 + 32) × 4 = 384.
                uint8_t* p = &px[(static_cast<size_t>(y) * 64 + x) * 4];
                p[0] = p[1] = p[2] = 0;
            }
        // The creating reference goes to the autorelease pool, so the caller has to give the
        // texture to a sprite before the pool is next cleared.
        auto* texture = new Texture2D();
        texture->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, 64, 64, Size(64.f, 64.f));
        texture->autorelease();
        return texture;
    }
};

// The same edge is drawn twice in one frame, once without the shader. The sharp copy is the
// control: it shows that the softness measured in the other copy comes from the blur and not from
// texture filtering or placement.
TEST_F(ShaderPixelsTest, BlurShaderCompilesAndBlursAnEdge) {
    START_GL_ENGINE(Size(200.f, 100.f), Size(200.f, 100.f), 1.f);
    const std::string blur = FileUtils::getInstance()->getStringFromFile("shaders/blur.fsh");
    ASSERT_FALSE(blur.empty());
    GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, blur.c_str());
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    // The value matches the 64 × 64 pixels of the edge texture and has to change together with it.
    state->setUniformVec2("resolution", Vec2(64.f, 64.f));
    state->setUniformFloat("blurRadius", 8.f);
    state->setUniformFloat("sampleNum", 4.f);

    Scene* scene = Scene::create();
    Sprite* sharp = Sprite::createWithTexture(edgeTexture());
    sharp->setPosition(Vec2(50.f, 50.f));  // covers x 18..81, edge at 50
    Sprite* blurred = Sprite::createWithTexture(edgeTexture());
    blurred->setPosition(Vec2(150.f, 50.f));  // covers x 118..181, edge at 150
    blurred->setGLProgramState(state);
    scene->addChild(sharp);
    scene->addChild(blurred);
    Frame frame = renderScene(scene);

    EXPECT_GT(frame.atFromBottom(47, 50).r, 250);
    EXPECT_LT(frame.atFromBottom(52, 50).r, 5);
    // Pixel centres 147.5 and 152.5 lie equally far from the edge at 150. The accepted ranges
    // mirror each other too, 120 to 250 on the left and 5 to 135 on the right, as the two sides of
    // an even blur add up to about 255.
    const int leftOfEdge = frame.atFromBottom(147, 50).r;
    const int rightOfEdge = frame.atFromBottom(152, 50).r;
    EXPECT_GT(leftOfEdge, 120);
    EXPECT_LT(leftOfEdge, 250) << "no blur left of the edge";
    EXPECT_GT(rightOfEdge, 5) << "no blur right of the edge";
    EXPECT_LT(rightOfEdge, 135);
    // Far from the edge the blur changes nothing.
    EXPECT_GT(frame.atFromBottom(125, 50).r, 250);
    // The samples near x = 125 and x = 175 are some 25 pixels from the edge, well beyond the
    // radius of 8.
    EXPECT_LT(frame.atFromBottom(175, 50).r, 5);
}

// A radius of 0 is the boundary value of the uniform and has to leave the picture as it is. The
// samples lie within two pixels of the edge at 50, nearer than in the test above, so even a slight
// softening shows.
TEST_F(ShaderPixelsTest, BlurRadiusZeroDrawsTheTextureUnchanged) {
    START_GL_ENGINE(Size(100.f, 100.f), Size(100.f, 100.f), 1.f);
    const std::string blur = FileUtils::getInstance()->getStringFromFile("shaders/blur.fsh");
    GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, blur.c_str());
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    state->setUniformVec2("resolution", Vec2(64.f, 64.f));
    state->setUniformFloat("blurRadius", 0.f);
    state->setUniformFloat("sampleNum", 4.f);
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(edgeTexture());
    sprite->setPosition(Vec2(50.f, 50.f));
    sprite->setGLProgramState(state);
    scene->addChild(sprite);
    Frame frame = renderScene(scene);
    EXPECT_GT(frame.atFromBottom(48, 50).r, 250);
    EXPECT_LT(frame.atFromBottom(51, 50).r, 5);
}

TEST_F(ShaderPixelsTest, BrokenShaderSourceIsRefusedWithTheCompilerMessage) {
    START_GL_ENGINE(Size(100.f, 100.f), Size(100.f, 100.f), 1.f);
    // The capture has to exist before the program is created, since the message is logged during
    // that call. With the GL backend already running, the source is compiled at once and the
    // failure is returned as null.
    LogCapture capture;
    GLProgram* program = GLProgram::createWithByteArrays(
        ccPositionTextureColor_noMVP_vert, "void main() { gl_FragColor = notDeclaredAnywhere; }");
    EXPECT_EQ(program, nullptr);
    EXPECT_TRUE(capture.contains("GLProgram:")) << capture.text();
}

TEST_F(ShaderPixelsTest, ProgramMadeBeforeTheBackendIsCompiledOnFirstDraw) {
    // Made while the null backend was active: the GL backend compiles it when it is drawn.
    const std::string blur = "varying vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\n"
                             "uniform sampler2D CC_Texture0;\nuniform vec4 tint;\n"
                             "void main() { gl_FragColor = texture2D(CC_Texture0, v_texCoord) * tint; }\n";
    // No GL context exists yet, so this source cannot have been compiled here; a non-null result
    // says nothing about whether it is valid.
    GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, blur.c_str());
    ASSERT_NE(program, nullptr);
    // This reference carries the program across the engine's start, until it has been drawn.
    program->retain();
    START_GL_ENGINE(Size(100.f, 100.f), Size(100.f, 100.f), 1.f);
    GLProgramState* state = GLProgramState::create(program);
    // White texels multiplied by this tint give pure green. That result proves both that the late
    // compile worked and that a uniform set before the first draw reached the program.
    state->setUniformVec4("tint", Color4F(0.f, 1.f, 0.f, 1.f));
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(gltest::solidTexture(100, 100, Color4B(255, 255, 255, 255)));
    sprite->setPosition(Vec2(50.f, 50.f));
    sprite->setGLProgramState(state);
    scene->addChild(sprite);
    Frame frame = renderScene(scene);
    program->release();
    EXPECT_TRUE(gltest::near(frame.atFromBottom(50, 50), kGreen)) << gltest::describe(frame.atFromBottom(50, 50));
}

}  // namespace
