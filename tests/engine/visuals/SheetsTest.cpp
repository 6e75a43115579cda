/*
 * Loads small sprite sheets from disk and follows them from plist to frame cache, then on to
 * sprites and animations. The fixture writes a 64 x 32 picture and a plist beside it; tests that
 * need the sheet load it by a path relative to the temporary resource root and compare the frames
 * with the numbers in the plist. Content scale, caches and the autorelease pool are shared engine
 * state, so a test that depends on a scale sets it before loading, and one that checks ownership
 * empties the pool before removing frames. Animations are stepped by hand first, then through the
 * Director in a running scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "VisualsSupport.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/testing/FrameDriver.h"

using namespace engine;
using visuals::VisualsTest;

namespace {

// A 64 x 32 pixel sheet: a plain frame, a trimmed frame, a rotated frame, and a frame
// given as a bare rect text.
const char* const kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>plain</key>
    <dict>
      <key>frame</key><string>{{0,0},{16,16}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{16,16}</string>
    </dict>
    <key>trimmed</key>
    <dict>
      <key>frame</key><string>{{16,0},{8,12}}</string>
      <key>offset</key><string>{2,-1}</string>
      <key>rotated</key><false/>
      <key>sourceSize</key><string>{16,16}</string>
    </dict>
    <key>turned</key>
    <dict>
      <key>frame</key><string>{{32,0},{20,10}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceSize</key><string>{20,10}</string>
    </dict>
    <key>bare</key><string>{{0,16},{32,16}}</string>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
  </dict>
</dict>
</plist>
)";

// Writes the sheet but loads nothing, so a test starts with an empty frame cache and decides
// itself when loading happens.
class SheetsTest : public VisualsTest {
protected:
    void SetUp() override {
        // Must come first: the base set-up makes `dir` the resource root and clears the caches.
        VisualsTest::SetUp();
        FileUtils::getInstance()->createDirectory(dir / "images");
        // The plist calls its picture just "sheet.png" and both lie in images/, so the picture has
        // to be looked up beside the plist, not at the resource root.
        addPng("images/sheet.png", 64, 32);
        testsupport::writeFile(dir / "images/sheet.plist", std::string(kSheet));
    }
};

// Builds a sheet of `count` frames of 4 x 4 pixels in one row. Frame i starts at x = 4i, so
// loader_00012 covers x 48 to 52, and the picture has to be at least 4 * count pixels wide.
std::string loaderPlist(int count) {
    std::string frames;
    for (int i = 0; i < count; ++i) {
        char entry[160];
        std::snprintf(entry, sizeof entry, "<key>loader_%05d</key><string>{{%d,0},{4,4}}</string>\n", i, i * 4);
        frames += entry;
    }
    // The metadata names the picture and gives no format, and the frames are bare rect texts, so a
    // sheet this sparse has to load too.
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>textureFileName</key><string>loader.png</string></dict></dict></plist>";
}

}  // namespace

TEST_F(SheetsTest, SheetGivesItsFramesInPointsOnOneSharedTexture) {
    Director::getInstance()->setContentScaleFactor(2.f);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("images/sheet.plist"));

    SpriteFrame* plain = cache->getSpriteFrameByName("plain");
    SpriteFrame* trimmed = cache->getSpriteFrameByName("trimmed");
    SpriteFrame* turned = cache->getSpriteFrameByName("turned");
    SpriteFrame* bare = cache->getSpriteFrameByName("bare");
    // The pointers are dereferenced from here on, so a missing frame has to end the test at this
    // point.
    ASSERT_TRUE(plain && trimmed && turned && bare);
    EXPECT_EQ(plain->getTexture(), trimmed->getTexture());
    EXPECT_EQ(plain->getTexture(), turned->getTexture());
    EXPECT_EQ(plain->getTexture(), bare->getTexture());
    // Asking for the picture by its path returns the very same object, so the sheet's texture came
    // through the TextureCache and is not a second copy.
    EXPECT_EQ(plain->getTexture(), TextureCache::getInstance()->addImage("images/sheet.png"));

    // Pixels halve into points at a content scale of 2.
    EXPECT_EQ(plain->getRect(), Rect(0, 0, 8, 8));
    EXPECT_EQ(trimmed->getRect(), Rect(8, 0, 4, 6));
    // The offset scales like the rect and may land on half a point: (2, -1) pixels become (1,
    // -0.5).
    EXPECT_EQ(trimmed->getOffset(), Vec2(1, -0.5f));
    EXPECT_EQ(trimmed->getOriginalSize(), Size(8, 8));
    EXPECT_TRUE(turned->isRotated());
    EXPECT_FALSE(plain->isRotated());
    EXPECT_EQ(bare->getRect(), Rect(0, 8, 16, 8));
    // A bare rect carries no sourceSize, so its own 32 x 16 pixels serve as the original size, 16
    // x 8 in points.
    EXPECT_EQ(bare->getOriginalSize(), Size(16, 8));
    EXPECT_EQ(trimmed->getRectInPixels(), Rect(16, 0, 8, 12));

    // Loading again is harmless and gives the same frames.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist"));
    // The pointer itself is compared: loading a complete sheet twice does not replace frame
    // objects that others may hold.
    EXPECT_EQ(cache->getSpriteFrameByName("plain"), plain);
}

TEST_F(SheetsTest, SpriteOfATrimmedFrameKeepsTheUntrimmedBox) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
    // The 8 x 12 rect sits centred in the 16 x 16 box, moved by the offset (2, -1).
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(6, 1));
    // Across, the margin is (16 - 8) / 2 + 2 = 6; upwards it is (16 - 12) / 2 - 1 = 1. The far
    // corner adds the rect's size: 6 + 8 = 14 and 1 + 12 = 13.
    EXPECT_EQ(sprite->getQuad().bl.vertices, Vec2(6, 1));
    EXPECT_EQ(sprite->getQuad().tr.vertices, Vec2(14, 13));

    // Changing the frame on a living sprite must replace its size, rotation and texture
    // coordinates together, or the old box would be drawn with the new picture.
    sprite->setSpriteFrame("turned");
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    // Turned 90° clockwise: the bottom-left corner samples the stored rect's top-left.
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.u, 32.f / 64.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.v, 0.f);
    // Stored turned, the 20 x 10 frame fills 10 x 20 pixels of the sheet, x 32 to 42 and y 0 to
    // 20. The top-right corner therefore samples that area's bottom right.
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.texCoords.u, 42.f / 64.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.texCoords.v, 20.f / 32.f);
}

// A wrong name is not fatal: the factory returns null, which callers have to check, and the log
// tells which name was asked for.
TEST_F(SheetsTest, UnknownFrameNameGivesNullAndALogLine) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist"));
    LogCapture capture;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope"), nullptr);
    EXPECT_TRUE(capture.contains("nope"));
}

TEST_F(SheetsTest, BrokenSheetsGiveFalseAndALogLine) {
    // The last case has an empty but valid frames dictionary, so the absent picture is the one
    // thing that can make it fail.
    const struct {
        const char* what;
        const char* plist;
        const char* expectedLog;
    } cases[] = {
        {"corrupt XML", "<plist><dict><key>frames</key><dict>", "SpriteFrameCache:"},
        {"no frames dict", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict>"
                           "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>",
         "no \"frames\""},
        {"missing picture", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict/>"
                            "<key>metadata</key><dict><key>textureFileName</key><string>gone.png</string></dict>"
                            "</dict></plist>",
         "gone.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one path, so a failed load must not be remembered as an answer for the
        // next one.
        testsupport::writeFile(dir / "images/bad.plist", std::string(c.plist));
        LogCapture capture;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/bad.plist"));
        EXPECT_TRUE(capture.contains(c.expectedLog)) << capture.text();
        // A refused sheet leaves nothing behind in the cache, not even some of its frames.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    }
    LogCapture capture;
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/none.plist"));
    EXPECT_TRUE(capture.contains("none.plist"));
}

// The picture is 64 pixels wide. `beyond` would run from x = 60 to 68 and is dropped with a log
// line, while the sheet still loads and keeps `ok`.
TEST_F(SheetsTest, FramesOutsideThePictureAreSkipped) {
    testsupport::writeFile(dir / "images/over.plist",
                           std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
                                       "<key>ok</key><string>{{0,0},{8,8}}</string>"
                                       "<key>beyond</key><string>{{60,0},{8,8}}</string></dict>"
                                       "<key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string>"
                                       "</dict></dict></plist>"));
    LogCapture capture;
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/over.plist"));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("ok"), nullptr);
    EXPECT_TRUE(capture.contains("beyond"));
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 1u);
}

TEST_F(SheetsTest, RemovingASheetKeepsFramesThatAreStillHeld) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist"));
    SpriteFrame* held = cache->getSpriteFrameByName("plain");
    held->retain();
    // References still waiting in the pool would count as holders. Emptying it first leaves those
    // of the cache and this test, so the count of 1 below is exact.
    AutoreleasePool::getInstance()->clear();
    cache->removeSpriteFramesFromFile("images/sheet.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("images/sheet.plist"));
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_EQ(held->getRect(), Rect(0, 0, 16, 16));
    // Gives back the last reference, so `held` must not be used after this line.
    held->release();
    // The sheet can be loaded again afterwards.
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist"));
    EXPECT_NE(cache->getSpriteFrameByName("plain"), nullptr);
}

// A sheet counts as loaded only while all its frames are in the cache. Otherwise asking for it
// again would return early and the lost frames would stay lost.
TEST_F(SheetsTest, ASheetMissingAFrameIsLoadedAgainWhole) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    struct Case {
        const char* what;
        std::function<void()> takeOut;
    };
    const Case cases[] = {
        {"one frame removed by name", [&] { cache->removeSpriteFrameByName("trimmed"); }},
        {"frames nothing holds removed",
         [&] {
             // A frame with a reference pending in the pool does not look unused, so the pool has
             // to be emptied before the removal.
             AutoreleasePool::getInstance()->clear();
             cache->removeUnusedSpriteFrames();
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist")) << c.what;
        // Found complete once, and asked again while nothing has gone.
        ASSERT_TRUE(cache->isSpriteFramesWithFileLoaded("images/sheet.plist")) << c.what;
        ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist")) << c.what;
        c.takeOut();
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("images/sheet.plist")) << c.what;
        ASSERT_TRUE(cache->addSpriteFramesWithFile("images/sheet.plist")) << c.what;
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("images/sheet.plist")) << c.what;
        EXPECT_NE(cache->getSpriteFrameByName("trimmed"), nullptr) << c.what;
        // The reload fills the gaps without adding frames twice: four names, four frames.
        EXPECT_EQ(cache->getSpriteFrameCount(), 4u) << c.what;
        cache->removeSpriteFrames();
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("images/sheet.plist")) << c.what;
    }
}

TEST_F(SheetsTest, AnimationStepsThroughFramesAndKeepsTheLast) {
    FileUtils::getInstance()->createDirectory(dir / "images/ui/loader");
    // The 41 frames need 164 pixels of width; in a narrower picture the last ones would lie
    // outside and be skipped.
    addPng("images/ui/loader/loader.png", 4 * 41, 4);
    testsupport::writeFile(dir / "images/ui/loader/loader.plist", loaderPlist(41));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images/ui/loader/loader.plist"));

    // Holds plain pointers to the 29 frames from 12 to 40. Once the sheet leaves the cache further
    // down, the animation is what keeps them valid.
    std::vector<SpriteFrame*> frames;
    for (int i = 12; i <= 40; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "loader_000%02d", i);
        frames.push_back(cache->getSpriteFrameByName(name));
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.05f, 1);
    EXPECT_NEAR(animation->getDuration(), 29 * 0.05f, 1e-5);
    // Starts on a frame that is not the animation's first, so the check after the first step
    // proves that the action changed it.
    Sprite* spinner = Sprite::createWithSpriteFrameName("loader_00016");
    ASSERT_NE(spinner, nullptr);
    Animate* animate = Animate::create(animation);
    ASSERT_NE(animate, nullptr);

    animate->startWithTarget(spinner);
    // Lands just inside the first slot and keeps the next step clear of the boundary at 0.05 s,
    // where float rounding would decide the frame.
    animate->step(0.001f);
    EXPECT_TRUE(spinner->isFrameDisplayed(frames[0]));
    animate->step(0.05f);  // 0.051 s: the second frame
    EXPECT_TRUE(spinner->isFrameDisplayed(frames[1]));
    // Far past the 1.45 s length: the time has to be held at the end, or the frame index would run
    // off the list.
    animate->step(10.f);
    EXPECT_TRUE(animate->isDone());
    EXPECT_TRUE(spinner->isFrameDisplayed(frames.back()));
    animate->stop();
    EXPECT_TRUE(spinner->isFrameDisplayed(frames.back()));

    // The cache lets go of the sheet; the running animation keeps its frames.
    Scene* scene = Scene::create();
    scene->addChild(spinner);
    Director::getInstance()->runWithScene(scene);
    spinner->runAction(RepeatForever::create(Animate::create(animation)));
    cache->removeSpriteFramesFromFile("images/ui/loader/loader.plist");
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    // One step lasts as long as one frame, so 40 steps make 2 s, a full round of 1.45 s and part
    // of the next.
    FrameDriver driver(0.05f);
    int changes = 0;
    // Starting from null makes the first frame seen count as a change.
    SpriteFrame* last = nullptr;
    for (int i = 0; i < 40; ++i) {
        driver.step(1);
        SpriteFrame* now = spinner->getSpriteFrame();
        if (now != last) ++changes;
        last = now;
        EXPECT_NE(std::find(frames.begin(), frames.end(), now), frames.end());
    }
    // One round gives at most 29 changes, so the 30th needs the wrap to the start. The bound stays
    // below 40 because rounding may show a frame for two steps.
    EXPECT_GE(changes, 30);  // it went on cycling: 29 frames and round again
}

TEST_F(SheetsTest, AnimationOfWholeFilesAndTheAnimationCache) {
    addPng("bell_1.png", 8, 8);
    addPng("bell_2.png", 10, 6);
    Animation* animation = Animation::create();
    animation->addSpriteFrameWithFile("bell_1.png");
    animation->addSpriteFrameWithFile("bell_2.png");
    LogCapture capture;
    // A missing picture adds no frame, so the list and its timing stay those of the two good
    // files.
    animation->addSpriteFrameWithFile("bell_missing.png");
    EXPECT_TRUE(capture.contains("bell_missing.png"));
    ASSERT_EQ(animation->getFrames().size(), 2u);
    animation->setDelayPerUnit(0.1f);
    AnimationCache::getInstance()->addAnimation(animation, "bell");
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("bell"), animation);

    Sprite* sprite = Sprite::create("bell_1.png");
    Animate* animate = Animate::create(animation);
    animate->startWithTarget(sprite);
    // With 0.1 s a frame, 0.15 s falls in the second slot, so the sprite changes from the 8 x 8
    // picture to the 10 x 6 one.
    animate->step(0.15f);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 6));  // whole-file frame: rect = full picture
    AnimationCache::getInstance()->removeAnimation("bell");
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("bell"), nullptr);
    // An animation without frames cannot be played, so the factory returns null instead of an
    // action.
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
}
