/*
 * Checks the engine against the game's real assets: a sprite sheet, a blur fragment shader and the
 * fonts. Each test loads through the engine's own singletons, so a missing or renamed asset shows
 * up as a failed lookup. The fixture calls the base set-up first, because that points the resource
 * root at a temporary folder; switching to the shipped resources before it would be undone.
 */
#include <gtest/gtest.h>

#include "VisualsSupport.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Shaders.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {

// The game's own resources, found the way the game finds them.
class ShippedResourcesTest : public visuals::VisualsTest {
protected:
    void SetUp() override {
        VisualsTest::SetUp();
        testsupport::useShippedResources();
        Director::getInstance()->setContentScaleFactor(testsupport::kShippedContentScale);
    }
};

}  // namespace

TEST_F(ShippedResourcesTest, LoaderSheetGivesTheSpinnerFrames) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images/ui/loader/loader.plist"));
    SpriteFrame* first = cache->getSpriteFrameByName("loader_00012");
    ASSERT_NE(first, nullptr);
    // The two-digit padding turns 12 into loader_00012 and 40 into loader_00040, so 29 names in a
    // row must exist, without a gap.
    for (int i = 12; i <= 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "loader_000%02d", i);
        SpriteFrame* frame = cache->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr) << name;
        EXPECT_EQ(frame->getTexture(), first->getTexture());
    }
    Sprite* spinner = Sprite::createWithSpriteFrameName("loader_00016");
    ASSERT_NE(spinner, nullptr);
    EXPECT_GT(spinner->getContentSize().width, 0.f);
}

TEST_F(ShippedResourcesTest, BlurShaderLinksWithTheSpriteVertexShader) {
    const std::string fragment = FileUtils::getInstance()->getStringFromFile("shaders/blur.fsh");
    ASSERT_FALSE(fragment.empty());
    GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, fragment.c_str());
    ASSERT_NE(program, nullptr);
    // Zero is a valid uniform location; a negative one means the program has no uniform of that
    // name.
    for (const char* name : {"resolution", "blurRadius", "sampleNum", GLProgram::UNIFORM_NAME_SAMPLER0})
        EXPECT_GE(program->getUniformLocation(name), 0) << name;
}

TEST_F(ShippedResourcesTest, GameFontNamesResolveToShippedFiles) {
    FontResolver* resolver = FontResolver::getInstance();
    const std::string londrina = FileUtils::getInstance()->fullPathForFilename("fonts/LondrinaSolid-Regular.ttf");
    ASSERT_FALSE(londrina.empty());
    // Asking without the default matters: the base fixture sets DejaVu Sans as the default font,
    // which would otherwise hide an unknown name.
    EXPECT_EQ(resolver->resolveWithoutDefault("LondrinaSolid-Regular"), londrina);
    const std::string title = resolver->resolveWithoutDefault("fonts/Lavanderia-Regular.ttf");
    EXPECT_FALSE(title.empty());
    EXPECT_NE(title, londrina);
    EXPECT_NE(Label::createWithTTF("PLAY", "fonts/Lavanderia-Regular.ttf", 18), nullptr);
}
