/*
 * Checks the path from scene nodes to draw calls by reading what the null backend recorded. Nodes
 * queue commands when visited, the renderer sorts and runs them, and each record keeps the state
 * in force at that moment: target, scissor, stencil, program and uniforms. Some tests call visit()
 * and render() by hand, while others run a scene and let FrameDriver step whole frames. Shader
 * programs, render textures, clipping nodes and DrawNode are tested on top of that path. Where a
 * test looks at exact records, it clears older ones first or relies on a new frame to start
 * without them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VisualsSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/GroupCommand.h"
#include "engine/render/Image.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/FrameDriver.h"

using namespace engine;
using visuals::VisualsTest;
using Kind = NullRenderBackend::Record::Kind;

namespace {

// Declares three uniforms that `main` never uses. The tests still expect a location for each, so a
// uniform counts as soon as the source declares it.
const char* const kBlurFragment = R"(
// A blur of the sprite's texture.
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

class RenderingTest : public VisualsTest {
protected:
    Renderer* renderer() { return Director::getInstance()->getRenderer(); }
};

// Records the order in which custom commands run.
struct Trace {
    std::vector<std::string> order;
    std::vector<CustomCommand*> commands;
    ~Trace() {
        for (CustomCommand* c : commands) delete c;
    }
    CustomCommand* make(const std::string& name, float z) {
        auto* c = new CustomCommand();
        c->init(z);
        // `name` is copied because the parameter is gone when the command runs. `this` is kept as
        // a pointer, so the Trace has to stay in place until rendering is over.
        c->func = [this, name]() { order.push_back(name); };
        commands.push_back(c);
        return c;
    }
};

}  // namespace

TEST_F(RenderingTest, CommandsRunByGlobalOrderThenQueuingOrderAndGroupsInPlace) {
    Trace trace;
    GroupCommand group;
    group.init(0.f);
    Renderer* r = renderer();
    r->addCommand(trace.make("a0", 0.f));
    r->addCommand(trace.make("top", 5.f));
    r->addCommand(trace.make("under", -1.f));
    // The group takes its place in the main queue here, after "a0" and before "a1", whatever is
    // put into it later.
    r->addCommand(&group);
    // Until popGroup, added commands go into the group's own queue instead of the main one.
    r->pushGroup(group.getRenderQueueID());
    r->addCommand(trace.make("g-late", 1.f));
    r->addCommand(trace.make("g-early", 0.f));
    r->popGroup();
    r->addCommand(trace.make("a1", 0.f));
    r->addCommand(trace.make("top2", 5.f));
    // Seven custom commands and the group itself, which counts as a command both here and in the
    // drawn count.
    EXPECT_EQ(r->getQueuedCommandCount(), 8u);
    r->render();
    // Sorting is per queue. "g-late" has order 1 and still runs before "a1" with order 0, because
    // the whole group runs at the group's own position. Equal orders, such as "top" and "top2",
    // keep the order in which they were added.
    EXPECT_EQ(trace.order, (std::vector<std::string>{"under", "a0", "g-early", "g-late", "a1", "top", "top2"}));
    EXPECT_EQ(r->getQueuedCommandCount(), 0u);
    EXPECT_EQ(r->getDrawnCommandCount(), 8u);
}

TEST_F(RenderingTest, GlobalZOrderOfSpritesDecidesTheDrawOrder) {
    addPng("pic.png", 8, 8);
    Scene* scene = Scene::create();
    Sprite* back = Sprite::create("pic.png");
    Sprite* front = Sprite::create("pic.png");
    // `back` is added first and would be drawn first by tree order; the higher global order moves
    // it behind `front` in the sequence.
    back->setGlobalZOrder(10.f);
    scene->addChild(back);
    scene->addChild(front);
    Director::getInstance()->runWithScene(scene);
    FrameDriver driver;
    driver.step(1);
    auto quads = backend()->getRecords(Kind::QUADS);
    ASSERT_EQ(quads.size(), 2u);
    // The default order 0 belongs to `front`, which is therefore drawn first.
    EXPECT_EQ(quads[0].globalOrder, 0.f);
    EXPECT_EQ(quads[1].globalOrder, 10.f);
}

TEST_F(RenderingTest, ProgramReadsItsUniformsAndStatesRecordTheirValues) {
    GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, kBlurFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->isLinked());
    for (const char* name : {"u_projection", "CC_Texture0", "resolution", "blurRadius", "sampleNum"})
        EXPECT_GE(program->getUniformLocation(name), 0) << name;
    EXPECT_EQ(program->getUniform("resolution")->type, "vec2");
    // An unknown name gives -1, so 0 is a valid location, and the loop above tests for at least 0.
    EXPECT_EQ(program->getUniformLocation("missing"), -1);

    // One shared state exists per program, and asking again returns the same object. Values set on
    // it reach whatever uses that state, whereas create() makes a separate one.
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgram(program);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(program), shared);
    EXPECT_NE(GLProgramState::create(program), shared);

    shared->setUniformVec2("resolution", Vec2(360, 480));
    shared->setUniformFloat("blurRadius", 15.f);
    shared->setUniformFloat("sampleNum", 5.f);
    addPng("pic.png", 8, 8);
    Sprite* sprite = Sprite::create("pic.png");
    sprite->setGLProgramState(shared);
    sprite->visit(renderer(), AffineTransform::IDENTITY, 0);
    renderer()->render();
    auto quads = backend()->getRecords(Kind::QUADS);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].programState, shared);
    EXPECT_EQ(quads[0].programName, "custom");
    // `at` throws for a missing key, so the first lookup is guarded by an ASSERT on the count.
    ASSERT_EQ(quads[0].uniforms.count("resolution"), 1u);
    // The first float of the vec2 is its x, 360.
    EXPECT_EQ(quads[0].uniforms.at("resolution").floats[0], 360.f);
    EXPECT_EQ(quads[0].uniforms.at("blurRadius").floats[0], 15.f);
    EXPECT_EQ(quads[0].uniforms.at("sampleNum").floats[0], 5.f);
}

TEST_F(RenderingTest, BrokenShaderSourcesFailWithALogLine) {
    LogCapture capture;
    EXPECT_EQ(GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, ""), nullptr);
    EXPECT_EQ(GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, "uniform float x;"), nullptr);
    // The only `main` sits inside a comment. A plain text search would accept this source, so
    // comments have to be discounted before looking for it.
    EXPECT_EQ(GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert,
                                              "/* void main() { } */ uniform float x;"),
              nullptr);
    EXPECT_EQ(GLProgram::createWithFilenames("shaders/none.vsh", "shaders/none.fsh"), nullptr);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(nullptr), nullptr);
    EXPECT_TRUE(capture.contains("GLProgram:"));
}

TEST_F(RenderingTest, ProgramsRebuildWhenTheRendererIsRecreated) {
    GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, kBlurFragment);
    // Holds the program through the whole rebuild, independent of the autorelease pool; the
    // release at the end pairs with it.
    program->retain();
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    state->setUniformFloat("blurRadius", 15.f);
    const uint64_t before = program->getLinkGeneration();
    // A copy of its own, because the listener resets the program before it needs the text again.
    const std::string fragment = program->getFragmentSource();

    // What an effect does on the event: reset, re-init from the kept text, link, update.
    auto* listener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Renderer::EVENT_RENDERER_RECREATED, [&](EventCustom*) {
            program->reset();
            program->initWithByteArrays(ccPositionTextureColor_noMVP_vert, fragment.c_str());
            program->link();
            program->updateUniforms();
        });
    // Nothing in the listener touches this program. A higher link generation afterwards shows that
    // built-in programs are relinked without the help of an event handler written here.
    GLProgram* builtIn = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(builtIn, nullptr);
    const uint64_t builtInBefore = builtIn->getLinkGeneration();

    // The renderer is handed a function for announcing the event by name, and this one passes the
    // name to the dispatcher, which calls the listener above.
    renderer()->recreate([](const char* name) { Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name); });
    EXPECT_GT(program->getLinkGeneration(), before);
    EXPECT_TRUE(program->isLinked());
    EXPECT_GE(program->getUniformLocation("blurRadius"), 0);
    // The value was set on the state and not on the program, so resetting and relinking the
    // program leaves it alone.
    EXPECT_EQ(state->getUniformValue("blurRadius")->floats[0], 15.f);  // values survive
    EXPECT_GT(builtIn->getLinkGeneration(), builtInBefore);
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    program->release();
}

TEST_F(RenderingTest, RenderTextureSpriteHasTheRequestedSizeAtAnyScale) {
    for (float scale : {1.f, 1.875f, 2.f, 4.f}) {
        SCOPED_TRACE(scale);
        Director::getInstance()->setContentScaleFactor(scale);
        for (auto format : {Texture2D::PixelFormat::RGBA8888, Texture2D::PixelFormat::RGBA4444}) {
            RenderTexture* rt = RenderTexture::create(191, 255, format, RenderTexture::DEPTH24_STENCIL8);
            ASSERT_NE(rt, nullptr);
            // The size in points must be the requested one, not one worked back from whole pixels.
            // At 1.875 the width is 358.125, rounded to 358 pixels, and 358 / 1.875 would give
            // only 190.93.
            EXPECT_EQ(rt->getSprite()->getContentSize(), Size(191, 255));
            EXPECT_EQ(rt->getTexture()->getContentSize(), Size(191, 255));
            EXPECT_EQ(rt->getTexture()->getPixelsWide(), static_cast<int>(std::lround(191 * scale)));
            EXPECT_EQ(rt->getTexture()->getPixelFormat(), format);
            EXPECT_EQ(rt->getDepthStencilFormat(), RenderTexture::DEPTH24_STENCIL8);
            // A plain sprite of the texture (the blur's copy) has the same size.
            EXPECT_EQ(Sprite::createWithTexture(rt->getTexture())->getContentSize(), Size(191, 255));
        }
    }
    LogCapture capture;
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_TRUE(capture.contains("RenderTexture:"));
}

TEST_F(RenderingTest, BeginVisitEndDrawsIntoTheTextureAtOnce) {
    addPng("pic.png", 8, 8);
    Sprite* sprite = Sprite::create("pic.png");
    // With its anchor in the corner the sprite covers 0 to 8 on both axes and lies entirely inside
    // the 32 x 32 target.
    sprite->setAnchorPoint(Vec2::ZERO);
    RenderTexture* rt = RenderTexture::create(32, 32);
    // Puts in a colour other than the clear colour, so the zero pixel checked further down can
    // only come from the clear.
    rt->getTexture()->fillPixels(Color4B(9, 9, 9, 9));
    backend()->clearRecords();
    rt->beginWithClear(0, 0, 0, 0, 1.0f);
    sprite->visit(renderer(), AffineTransform::IDENTITY, 0);
    // No render() call follows: end() itself has to run what was queued since the begin.
    rt->end();
    // Drawn before `end` returned, inside the target, and the main queue stays empty.
    const auto& records = backend()->getRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, Kind::TARGET_BEGIN);
    EXPECT_EQ(records[0].textureName, rt->getTexture()->getName());
    EXPECT_EQ(records[1].kind, Kind::QUADS);
    // Depth 1 means the quad was drawn while one render target was open, and not on the screen.
    EXPECT_EQ(records[1].targetDepth, 1);
    EXPECT_EQ(records[2].kind, Kind::TARGET_END);
    EXPECT_EQ(renderer()->getQueuedCommandCount(), 0u);
    EXPECT_EQ(rt->getTexture()->getPixel(0, 0), Color4B(0, 0, 0, 0));  // cleared

    // Outside the target's area nothing is drawn.
    backend()->clearRecords();
    // Moved well past the 32-point target, so the visit must add no quad, and the target must be
    // closed again afterwards.
    sprite->setPosition(100, 100);
    rt->begin();
    sprite->visit(renderer(), AffineTransform::IDENTITY, 0);
    rt->end();
    EXPECT_TRUE(backend()->getRecords(Kind::QUADS).empty());
    EXPECT_FALSE(rt->isDrawing());
}

TEST_F(RenderingTest, SaveToFileCallsBackOnALaterFrameWithAFileThatDecodes) {
    // Makes points and pixels differ: the 40 x 30 texture has to be saved as an 80 x 60 picture.
    Director::getInstance()->setContentScaleFactor(2.f);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    FrameDriver driver;
    driver.step(1);
    for (const char* name : {"tempAvatar.jpg", "shot.png"}) {
        SCOPED_TRACE(name);
        RenderTexture* rt = RenderTexture::create(40, 30, Texture2D::PixelFormat::RGBA4444);
        rt->beginWithClear(0, 0, 0, 0);
        rt->end();
        int calls = 0;
        std::string savedPath;
        const bool jpeg = std::string(name).find(".jpg") != std::string::npos;
        ASSERT_TRUE(rt->saveToFile(name, jpeg ? Image::Format::JPG : Image::Format::PNG, !jpeg,
                                   [&](RenderTexture* sender, const std::string& path) {
                                       EXPECT_EQ(sender, rt);
                                       savedPath = path;
                                       ++calls;
                                   }));
        EXPECT_EQ(calls, 0);  // never synchronously
        // Drops the pool's reference while the save is pending. The callback still compares its
        // sender with `rt`, so the save needs a reference of its own.
        AutoreleasePool::getInstance()->clear();  // the caller lets go; the save keeps it alive
        driver.step(1);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(savedPath, FileUtils::getInstance()->getWritablePath() + name);
        Image decoded;
        ASSERT_TRUE(decoded.initWithImageFile(savedPath));
        EXPECT_EQ(decoded.getWidth(), 80);
        EXPECT_EQ(decoded.getHeight(), 60);
        EXPECT_EQ(decoded.getFileType(), jpeg ? Image::Format::JPG : Image::Format::PNG);
        // One more frame makes sure that a finished save does not report a second time.
        driver.step(1);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(RenderingTest, ClippingRectanglesSetTheScissorAndIntersectWithTheOuterOne) {
    // Gives the view a known start, so the last scissor record and the final check can expect it
    // to be off again.
    Director::getInstance()->getOpenGLView()->setScissorEnabled(false);
    ClippingRectangleNode* outer = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    outer->setPosition(10, 10);
    ClippingRectangleNode* inner = ClippingRectangleNode::create(Rect(50, 50, 100, 100));
    DrawNode* dot = DrawNode::create();
    // In world points the dot is centred on (70, 70), inside both rectangles, so it is drawn and
    // its record shows the scissor in force.
    dot->drawDot(Vec2(60, 60), 5, Color4F::RED);
    outer->addChild(inner);
    inner->addChild(dot);
    backend()->clearRecords();
    outer->visit(renderer(), AffineTransform::IDENTITY, 0);
    renderer()->render();
    auto scissors = backend()->getRecords(Kind::SCISSOR);
    ASSERT_GE(scissors.size(), 4u);
    EXPECT_TRUE(scissors[0].scissorEnabled);
    EXPECT_EQ(scissors[0].scissorRect, Rect(10, 10, 100, 100));
    // The inner rectangle reaches from 60 to 160 and the outer one ends at 110, which leaves 110 -
    // 60 = 50 on each axis.
    EXPECT_EQ(scissors[1].scissorRect, Rect(60, 60, 50, 50));  // inner ∩ outer, in world points
    EXPECT_EQ(scissors[2].scissorRect, Rect(10, 10, 100, 100));  // outer put back
    EXPECT_FALSE(scissors[3].scissorEnabled);
    auto prims = backend()->getRecords(Kind::PRIMITIVES);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].scissorRect, Rect(60, 60, 50, 50));
    EXPECT_EQ(prims[0].mode, PrimitiveMode::TRIANGLES);
    EXPECT_FALSE(Director::getInstance()->getOpenGLView()->isScissorEnabled());

    // Switched off, it clips nothing.
    inner->setClippingEnabled(false);
    outer->setClippingEnabled(false);
    backend()->clearRecords();
    outer->visit(renderer(), AffineTransform::IDENTITY, 0);
    renderer()->render();
    EXPECT_TRUE(backend()->getRecords(Kind::SCISSOR).empty());
    // The dot is still drawn once, so switching the clipping off does not hide the children.
    EXPECT_EQ(backend()->getRecords(Kind::PRIMITIVES).size(), 1u);
}

TEST_F(RenderingTest, ClippingNodeDrawsStencilThenContentInsideOneStencilLevel) {
    addPng("mask.png", 16, 16);
    addPng("photo.png", 32, 32);
    Sprite* stencil = Sprite::create("mask.png");
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.4f);
    clip->setInverted(false);
    Sprite* photo = Sprite::create("photo.png");
    clip->addChild(photo);
    Scene* scene = Scene::create();
    scene->addChild(clip);
    Director::getInstance()->runWithScene(scene);
    FrameDriver driver;
    driver.step(1);
    EXPECT_TRUE(stencil->isRunning());  // the stencil enters with the clipping node

    const auto& records = backend()->getRecords();
    std::vector<Kind> kinds;
    for (const auto& r : records) kinds.push_back(r.kind);
    // Everything between STENCIL_BEGIN and STENCIL_CONTENT shapes the mask, and everything from
    // there to STENCIL_END is drawn through it. This has to be an ASSERT, as the checks below
    // index into the five records.
    ASSERT_EQ(kinds, (std::vector<Kind>{Kind::STENCIL_BEGIN, Kind::QUADS, Kind::STENCIL_CONTENT, Kind::QUADS,
                                         Kind::STENCIL_END}));
    EXPECT_FLOAT_EQ(records[0].alphaThreshold, 0.4f);
    EXPECT_FALSE(records[0].inverted);
    EXPECT_EQ(records[1].textureName, stencil->getTexture()->getName());
    EXPECT_EQ(records[3].textureName, photo->getTexture()->getName());
    EXPECT_EQ(records[3].stencilDepth, 1);

    // Without a stencil nothing shows (not inverted); inverted shows the content unmasked.
    stencil->retain();
    clip->setStencil(nullptr);
    EXPECT_FALSE(stencil->isRunning());  // it left the scene with its removal
    stencil->release();
    driver.step(1);
    // There is no clearRecords call in between, so the test counts on the records covering only
    // the latest frame.
    EXPECT_TRUE(backend()->getRecords(Kind::QUADS).empty());
    clip->setInverted(true);
    driver.step(1);
    EXPECT_EQ(backend()->getRecords(Kind::QUADS).size(), 1u);
    // With nothing to mask there is no stencil pass at all; the content is drawn directly.
    EXPECT_TRUE(backend()->getRecords(Kind::STENCIL_BEGIN).empty());
}

TEST_F(RenderingTest, DrawNodeKeepsItsShapesUntilCleared) {
    DrawNode* node = DrawNode::create();
    node->drawLine(Vec2(0, 0), Vec2(10, 0), Color4F(1, 0, 0, 0.5f));
    const Vec2 square[4] = {Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)};
    // A border width of 0 adds no outline, so the lines below still hold only the two end points
    // of drawLine.
    node->drawPolygon(square, 4, Color4F::WHITE, 0.f, Color4F::BLACK);
    node->drawDot(Vec2(5, 5), 2, Color4F::BLACK);
    EXPECT_EQ(node->getLines().size(), 2u);
    EXPECT_EQ(node->getTriangles().size() % 3, 0u);
    // Four corners make two triangles, 6 vertices, and the dot adds at least one triangle more.
    // How finely the dot is divided is left open.
    EXPECT_GE(node->getTriangles().size(), 6u + 3u);
    node->visit(renderer(), AffineTransform::IDENTITY, 0);
    renderer()->render();
    auto prims = backend()->getRecords(Kind::PRIMITIVES);
    // Shapes are batched by kind into one triangle and one line record. The lines come second
    // although drawLine was called first.
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[1].mode, PrimitiveMode::LINES);
    // An alpha of 0.5 becomes 127.5 on the byte scale and is rounded up to 128.
    EXPECT_EQ(prims[1].firstColor, Color4B(255, 0, 0, 128));
    node->clear();
    node->visit(renderer(), AffineTransform::IDENTITY, 0);
    renderer()->render();
    EXPECT_TRUE(backend()->getRecords(Kind::PRIMITIVES).empty());
}
