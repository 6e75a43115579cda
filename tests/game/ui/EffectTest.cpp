/*
 * Checks the two ways a sprite is drawn blurred, an effect object given to a sprite and a sprite
 * that carries its own blur, and the helper that makes a blurred copy of a picture. Pixels are not
 * compared: the tests read the uniforms held by the program state and the draw records the render
 * backend keeps, each with the uniform values its quad was drawn with. One button picture, loaded
 * for each test, serves as the source. Some tests move the resource folder to take the shader away
 * or break it, and recording must be switched on and cleared before the drawing a test inspects.
 */
#include <string>

#include "Helpers/EffectBlur.h"
#include "Helpers/EffectSprite.h"
#include "Helpers/GameUtils.h"
#include "Helpers/SpriteBlur.h"
#include "UiTestSupport.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"

using engine::AffineTransform;
using engine::Director;
using engine::GLProgramState;
using engine::NullRenderBackend;
using engine::Rect;
using engine::Renderer;
using engine::Size;
using engine::Texture2D;
using engine::Vec2;

namespace {

using Record = NullRenderBackend::Record;

/// A float uniform of `state`, or NaN when it was never set.
float floatUniform(const GLProgramState* state, const std::string& name) {
    // A null state and a name that was never set both end as NaN, which equals nothing, so a
    // missing uniform fails the comparison instead of passing for 0.
    const GLProgramState::UniformValue* value = state ? state->getUniformValue(name) : nullptr;
    return value ? value->floats[0] : std::nanf("");
}

// A two-float uniform of `state`, or (-1, -1) when it was never set; no picture has a negative
// size, so a missing resolution cannot match the expected one.
Vec2 vec2Uniform(const GLProgramState* state, const std::string& name) {
    const GLProgramState::UniformValue* value = state ? state->getUniformValue(name) : nullptr;
    return value ? Vec2(value->floats[0], value->floats[1]) : Vec2(-1.f, -1.f);
}

/// Sends the renderer-recreated event the way the host does after losing its context.
void recreateRenderer() {
    // The renderer announces the event through the function it is given, which passes the name on
    // to the dispatcher. The listeners have run when this returns, so callers check the rebuilt
    // programs straight away.
    Director::getInstance()->getRenderer()->recreate(
        [](const char* name) { Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name); });
}

}  // namespace

class EffectTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        // Loaded here, while the file lookups still lead to the shipped pictures; the tests that
        // call useShader go on using this pointer after the lookups have moved.
        texture = engine::TextureCache::getInstance()->addImage("images/ui/btn_default.png");
        ASSERT_NE(texture, nullptr);
    }

    // The rect is the whole picture in points, while the resolution uniform the tests compare is
    // in pixels.
    EffectSprite* makeSprite() {
        return EffectSprite::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    }

    /// Points the resources at a folder whose "shaders/blur.fsh" holds `shader` ("" for none).
    void useShader(const std::string& shader) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        // The folder is made even when no shader is written, so that only the file is missing.
        files->createDirectory(dir.folder() + "res/shaders");
        if (!shader.empty()) files->writeStringToFile(shader, dir.folder() + "res/shaders/blur.fsh");
        // Both steps are needed: with the old root or the old search paths still in place, a
        // lookup could find the shipped shader and the failure cases would test nothing.
        files->setDefaultResourceRootPath(dir.folder() + "res/");
        files->setSearchPaths({});
    }

    Texture2D* texture = nullptr;
};

// The effect keeps the radius and sample count to itself and copies them into the program state
// when it gets a target, so the order of setBlurRadius and setEffect decides what the sprite is
// drawn with.
TEST_F(EffectTest, BlurWritesItsUniformsWhenGivenToASprite) {
    EffectBlur* blur = EffectBlur::create();
    ASSERT_NE(blur, nullptr);
    GLProgramState* state = blur->getGLProgramState();
    ASSERT_NE(state, nullptr);
    engine::GLProgram* program = state->getGLProgram();
    ASSERT_TRUE(program && program->isLinked());
    EXPECT_EQ(program->getVertexSource(), engine::ccPositionTextureColor_noMVP_vert);
    // The class and the shader agree on these names only as text; renaming one in the shader alone
    // would leave its value without a uniform to go to.
    for (const char* name : {"resolution", "blurRadius", "sampleNum"})
        EXPECT_NE(program->getUniform(name), nullptr) << name;
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 10.f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 5.f);

    EffectSprite* sprite = makeSprite();
    ASSERT_NE(sprite, nullptr);
    // Set before setEffect, so 15 and not the default 10 reaches the uniform; the sample count is
    // left alone and arrives as 5.
    blur->setBlurRadius(15.f);
    sprite->setEffect(blur);
    // The sprite takes the effect's own state object, not a copy, so what is read through `state`
    // below is what the sprite draws with.
    EXPECT_EQ(sprite->getGLProgramState(), state);
    EXPECT_EQ(vec2Uniform(state, "resolution"),
              Vec2(texture->getContentSizeInPixels().width, texture->getContentSizeInPixels().height));
    EXPECT_FLOAT_EQ(floatUniform(state, "blurRadius"), 15.f);
    EXPECT_FLOAT_EQ(floatUniform(state, "sampleNum"), 5.f);

    // A later change waits for the next setTarget.
    blur->setBlurRadius(3.f);
    EXPECT_FLOAT_EQ(floatUniform(state, "blurRadius"), 15.f);
    blur->setTarget(sprite);
    EXPECT_FLOAT_EQ(floatUniform(state, "blurRadius"), 3.f);
}

TEST_F(EffectTest, GivingTheSameEffectAgainChangesNothing) {
    EffectBlur* blur = EffectBlur::create();
    ASSERT_NE(blur, nullptr);
    EffectSprite* sprite = makeSprite();
    sprite->setEffect(blur);
    // Counted after the first setEffect, so the sprite's hold on the effect is already included.
    const unsigned count = blur->getReferenceCount();
    blur->setBlurRadius(7.f);
    sprite->setEffect(blur);
    EXPECT_EQ(blur->getReferenceCount(), count);
    // The 7 stays inside the effect: giving the same effect again does not write the uniforms,
    // which keep the default 10 from the first time.
    EXPECT_FLOAT_EQ(floatUniform(blur->getGLProgramState(), "blurRadius"), 10.f);

    // Null is ignored and does not clear the effect, so a blurred sprite cannot be turned back
    // into a plain one this way.
    sprite->setEffect(nullptr);
    EXPECT_EQ(sprite->getEffect(), blur);
    EXPECT_EQ(sprite->getGLProgramState(), blur->getGLProgramState());
}

TEST_F(EffectTest, AMissingOrBrokenShaderMakesNoEffect) {
    useShader("");
    EXPECT_EQ(EffectBlur::create(), nullptr);
    // The picture is already loaded, so a null here can come only from the shader.
    EXPECT_EQ(SpriteBlur::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())), nullptr);

    // Now the file is found and the failure comes from building the program. Both failures end in
    // a null object, which callers have to check for.
    useShader("uniform float blurRadius; // no main function\n");
    EXPECT_EQ(EffectBlur::create(), nullptr);
    EXPECT_EQ(SpriteBlur::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize())), nullptr);
}

TEST_F(EffectTest, TheRendererRecreatedEventRebuildsTheProgramUnderTheSameState) {
    EffectBlur* blur = EffectBlur::create();
    ASSERT_NE(blur, nullptr);
    EffectSprite* sprite = makeSprite();
    blur->setBlurRadius(15.f);
    sprite->setEffect(blur);
    GLProgramState* state = blur->getGLProgramState();
    engine::GLProgram* program = state->getGLProgram();
    // The generation grows when the program is linked again, which proves a rebuild that the
    // unchanged pointers below could not show.
    const uint64_t generation = program->getLinkGeneration();
    const std::string fragment = program->getFragmentSource();

    recreateRenderer();
    EXPECT_EQ(blur->getGLProgramState(), state);
    EXPECT_EQ(state->getGLProgram(), program);
    EXPECT_GT(program->getLinkGeneration(), generation);
    EXPECT_TRUE(program->isLinked());
    EXPECT_EQ(program->getFragmentSource(), fragment);

    // The sprite still draws through the blur with its values.
    renderBackend()->setKeepRecords(true);
    renderBackend()->clearRecords();
    auto* scene = engine::Scene::create();
    sprite->setPosition(Vec2(100.f, 100.f));
    scene->addChild(sprite);
    runScene(scene);
    const auto quads = renderBackend()->getRecords(Record::Kind::QUADS);
    ASSERT_FALSE(quads.empty());
    // The radius of 15 was set before the event, so finding it in the drawn quad shows that the
    // rebuild kept the values.
    EXPECT_EQ(quads.back().programState, state);
    EXPECT_FLOAT_EQ(quads.back().uniforms.at("blurRadius").floats[0], 15.f);
}

TEST_F(EffectTest, AnEffectGoneStopsListeningForTheRenderer) {
    engine::EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    const std::string id = Renderer::EVENT_RENDERER_RECREATED;
    const size_t before = dispatcher->getListenerCount(id);
    EffectBlur* blur = EffectBlur::create();
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(dispatcher->getListenerCount(id), before + 1);
    // Holds the effect through the clearing of the pool: the count goes from 1 to 2 here, back to
    // 1 with the pool, and the release below takes it to 0 and destroys the effect.
    blur->retain();
    engine::AutoreleasePool::getInstance()->clear();
    blur->release();
    EXPECT_EQ(dispatcher->getListenerCount(id), before);
    recreateRenderer();  // nothing left to call into
}

TEST_F(EffectTest, EffectSpritesQueueNothingOffScreenAndReuseTheirVisibilityAnswer) {
    EffectBlur* blur = EffectBlur::create();
    ASSERT_NE(blur, nullptr);
    EffectSprite* sprite = makeSprite();
    sprite->setEffect(blur);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->clear();
    // The visibility check works against this rect: (100, 100) lies inside 384 × 512 and (5000,
    // 5000) far outside.
    renderer->setViewRect(Rect(0.f, 0.f, 384.f, 512.f));
    const AffineTransform onScreen = AffineTransform::translation(100.f, 100.f);
    const AffineTransform offScreen = AffineTransform::translation(5000.f, 5000.f);

    sprite->draw(renderer, offScreen, engine::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);
    sprite->draw(renderer, onScreen, engine::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getQueuedCommandCount(), 1u);
    // Without the dirty bit the last answer stands.
    sprite->draw(renderer, offScreen, 0);
    // Queued although the transform is off screen, because the last computed answer was "visible";
    // the next call has the dirty bit, looks again and leaves the count at 2.
    EXPECT_EQ(renderer->getQueuedCommandCount(), 2u);
    sprite->draw(renderer, offScreen, engine::FLAGS_TRANSFORM_DIRTY);
    EXPECT_EQ(renderer->getQueuedCommandCount(), 2u);
    renderer->clear();
    renderer->setViewRect(Rect());
}

TEST_F(EffectTest, BlurSpriteDrawsAHalfSizeBlurredCopy) {
    engine::Sprite* source = engine::Sprite::createWithTexture(texture);
    ASSERT_NE(source, nullptr);
    const Size size = source->getContentSize();
    renderBackend()->setKeepRecords(true);
    renderBackend()->clearRecords();

    engine::Sprite* blurred = GameUtils::blurSprite(source, 0.5f);
    ASSERT_NE(blurred, nullptr);
    // The halved size is cut to whole points, not rounded: a width of 75 would give 37.
    EXPECT_FLOAT_EQ(blurred->getContentSize().width, static_cast<float>(static_cast<int>(size.width * 0.5f)));
    EXPECT_FLOAT_EQ(blurred->getContentSize().height, static_cast<float>(static_cast<int>(size.height * 0.5f)));
    EXPECT_EQ(blurred->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(source->getContentSize(), size);
    ASSERT_NE(blurred->getTexture(), nullptr);
    EXPECT_NE(blurred->getTexture(), texture);

    // Two passes, each into a texture cleared to transparent black: across, halved across only,
    // then down from that picture, halved down only, into the copy. Same radius and samples.
    const auto& records = renderBackend()->getRecords();
    // At least a begin, a quad and an end for each of the two passes.
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(records.front().kind, Record::Kind::TARGET_BEGIN);
    EXPECT_EQ(records.back().kind, Record::Kind::TARGET_END);
    const auto quads = renderBackend()->getRecords(Record::Kind::QUADS);
    ASSERT_EQ(quads.size(), 2u);
    const Record& across = quads[0];
    const Record& down = quads[1];
    // Depth 1 for both means that the passes run one after the other; a nested second pass would
    // be at depth 2.
    EXPECT_EQ(across.targetDepth, 1);
    EXPECT_EQ(down.targetDepth, 1);
    EXPECT_EQ(across.textureName, texture->getName());
    EXPECT_NE(down.textureName, texture->getName());
    EXPECT_NE(down.textureName, blurred->getTexture()->getName());
    for (const Record* quad : {&across, &down}) {
        ASSERT_NE(quad->programState, nullptr);
        EXPECT_FLOAT_EQ(quad->uniforms.at("blurRadius").floats[0], 15.f);
        EXPECT_FLOAT_EQ(quad->uniforms.at("sampleNum").floats[0], 5.f);
        // Both pictures have the source's rows, so the pass down steps as the one-pass blur did.
        EXPECT_FLOAT_EQ(quad->uniforms.at("resolution").floats[1], texture->getContentSizeInPixels().height);
    }
    EXPECT_FLOAT_EQ(across.uniforms.at("resolution").floats[0], texture->getContentSizeInPixels().width);
    EXPECT_EQ(across.uniforms.at("direction").floats[0], 1.f);
    EXPECT_EQ(across.uniforms.at("direction").floats[1], 0.f);
    EXPECT_EQ(down.uniforms.at("direction").floats[0], 0.f);
    EXPECT_EQ(down.uniforms.at("direction").floats[1], 1.f);
    // `a` scales across and `d` down, so the two passes together halve each side once: 0.5 × 1 and
    // 1 × 0.5.
    EXPECT_FLOAT_EQ(across.modelView.a, 0.5f);
    EXPECT_FLOAT_EQ(across.modelView.d, 1.f);
    EXPECT_FLOAT_EQ(down.modelView.a, 1.f);
    EXPECT_FLOAT_EQ(down.modelView.d, 0.5f);
}

// A snapshot taken at half resolution is blurred over half as many of its own pixels, so the
// blur covers the same part of the picture, and the copy keeps the snapshot's resolution.
TEST_F(EffectTest, BlurSpriteOfAHalfResolutionSnapshotBlursTheSamePartOfThePicture) {
    engine::RenderTexture* snapshot =
        GameUtils::createSnapshot(Size(384.f, 512.f), engine::Texture2D::PixelFormat::RGBA4444);
    ASSERT_NE(snapshot, nullptr);
    const engine::Texture2D* picture = snapshot->getTexture();
    EXPECT_EQ(picture->getPixelsWide(), 360);  // 384 points at content scale 1.875, halved
    EXPECT_EQ(picture->getPixelsHigh(), 480);
    renderBackend()->setKeepRecords(true);
    renderBackend()->clearRecords();

    engine::Sprite* blurred = GameUtils::blurSprite(snapshot->getSprite(), 0.5f);
    ASSERT_NE(blurred, nullptr);
    // Points and pixels are halved separately: 384 points become 192, and the snapshot's 360
    // pixels become 180.
    EXPECT_EQ(blurred->getContentSize(), Size(192.f, 256.f));
    EXPECT_EQ(blurred->getTexture()->getPixelsWide(), 180);
    EXPECT_EQ(blurred->getTexture()->getPixelsHigh(), 240);
    const auto quads = renderBackend()->getRecords(Record::Kind::QUADS);
    ASSERT_EQ(quads.size(), 2u);
    // Across over the snapshot's 360 columns, down over the 480 rows the pass across kept.
    EXPECT_EQ(quads[0].textureName, picture->getName());
    EXPECT_FLOAT_EQ(quads[0].uniforms.at("resolution").floats[0], 360.f);
    EXPECT_FLOAT_EQ(quads[1].uniforms.at("resolution").floats[1], 480.f);
    // The radius counts the snapshot's own pixels: 15 × 360 / 720 = 7.5.
    for (const Record& quad : quads) EXPECT_FLOAT_EQ(quad.uniforms.at("blurRadius").floats[0], 7.5f);
}

TEST_F(EffectTest, BlurSpriteWithoutTheShaderStillCopiesThePicture) {
    engine::Sprite* source = engine::Sprite::createWithTexture(texture);
    useShader("");
    renderBackend()->setKeepRecords(true);
    renderBackend()->clearRecords();
    engine::Sprite* copy = GameUtils::blurSprite(source, 0.5f);
    ASSERT_NE(copy, nullptr);
    const auto quads = renderBackend()->getRecords(Record::Kind::QUADS);
    // Without the shader there is one plain scaled draw instead of two passes, with no program
    // state of its own.
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads.front().programState, nullptr);

    // Without a source, or at scale 0, which would leave the copy no pixels, the result is null.
    EXPECT_EQ(GameUtils::blurSprite(nullptr, 0.5f), nullptr);
    EXPECT_EQ(GameUtils::blurSprite(source, 0.f), nullptr);
}

TEST_F(EffectTest, SpriteBlurWritesItsUniformsAtOnce) {
    SpriteBlur* sprite = SpriteBlur::create("images/ui/btn_default.png");
    ASSERT_NE(sprite, nullptr);
    GLProgramState* state = sprite->getGLProgramState();
    ASSERT_NE(state, nullptr);
    // The defaults differ from the effect object's: 6 samples and radius 0 here, 5 and 10 there.
    // The setters below write to the state directly, with no setTarget to wait for.
    EXPECT_FLOAT_EQ(floatUniform(state, "sampleNum"), 6.f);
    EXPECT_FLOAT_EQ(floatUniform(state, "blurRadius"), 0.f);
    EXPECT_EQ(vec2Uniform(state, "resolution"),
              Vec2(texture->getContentSizeInPixels().width, texture->getContentSizeInPixels().height));
    sprite->setBlurRadius(4.f);
    EXPECT_FLOAT_EQ(floatUniform(state, "blurRadius"), 4.f);
    sprite->setBlurSampleNum(3.f);
    EXPECT_FLOAT_EQ(floatUniform(state, "sampleNum"), 3.f);
    EXPECT_EQ(SpriteBlur::create("images/ui/no_such_picture.png"), nullptr);
    EXPECT_EQ(SpriteBlur::create(nullptr), nullptr);
}

TEST_F(EffectTest, SpriteBlurRebuildsItsProgramWhenTheRendererIsRecreated) {
    SpriteBlur* sprite = SpriteBlur::create("images/ui/btn_default.png");
    ASSERT_NE(sprite, nullptr);
    auto* scene = engine::Scene::create();
    scene->addChild(sprite);
    runScene(scene);
    GLProgramState* before = sprite->getGLProgramState();
    ASSERT_NE(before, nullptr);
    recreateRenderer();
    // Fetched again because the rebuild may put a new state in place of the old one; the sample
    // count must then be written to it afresh.
    GLProgramState* after = sprite->getGLProgramState();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->getGLProgram(), nullptr);
    EXPECT_TRUE(after->getGLProgram()->isLinked());
    EXPECT_FLOAT_EQ(floatUniform(after, "sampleNum"), 6.f);
    EXPECT_NE(after->getGLProgram()->getUniform("blurRadius"), nullptr);
}
