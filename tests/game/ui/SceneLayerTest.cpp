/*
 * Checks what a screen does as it enters, namely starting the music and freeing unused textures,
 * and how the drifting backdrop behind the screens is built and moves. The screen tests step
 * through real scene transitions and look at the recorded audio calls and the texture cache. The
 * backdrop tests freeze the clock, because the backdrop seeds the shared random stream from the
 * wall-clock second; they replay the same draws and compare them with the sprites. Speeds are
 * worked out backwards from positions after a known number of frames. Since the random stream is
 * global, the order of seeding, drawing and creating matters throughout.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Helpers/BackgroundLayer.h"
#include "Helpers/BaseSceneLayer.h"
#include "UiTestSupport.h"
#include "engine/base/Random.h"
#include "engine/director/TransitionFade.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"

using engine::Director;
using engine::Node;
using engine::Random;
using engine::Scene;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using uitest::endsWith;

namespace {

// The frozen wall-clock second, and so also the seed that a backdrop made in these tests uses.
constexpr std::time_t kFrozenWallSeconds = 1700000000;
constexpr float kPositionTolerance = 1e-3f;
/// Crossing times are measured from positions after whole frames; allow for float rounding.
constexpr float kPeriodTolerance = 0.02f;

// Gives an empty path for a null node, a node that isn't a Sprite or a sprite without a texture,
// so a comparison fails with a message instead of crashing.
std::string picture(Node* node) {
    auto* sprite = dynamic_cast<Sprite*>(node);
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
}

Scene* sceneWith(Node* root) {
    Scene* scene = Scene::create();
    scene->addChild(root);
    return scene;
}

}  // namespace

// --- BaseSceneLayer -----------------------------------------------------------------------

class BaseSceneLayerTest : public uitest::UiTest {
protected:
    // Counts since the start of the test, not since the last check, so a second screen that leaves
    // the music alone keeps it at 1.
    size_t musicStarts() const { return audioCalls("playBackgroundMusic"); }
    bool cached(const std::string& picture) const {
        return engine::TextureCache::getInstance()->getTextureForKey(picture) != nullptr;
    }
};

TEST_F(BaseSceneLayerTest, StartsTheMusicWhenTheEnteringTransitionEndsAndFreesTexturesLater) {
    // A plain layer runs first, so that the screen enters through a transition, and to show that
    // the music comes from the screen and not from running a scene.
    runScene(sceneWith(engine::Layer::create()));
    EXPECT_EQ(musicStarts(), 0u);

    BaseSceneLayer* screen = BaseSceneLayer::create();
    Sprite* shown = Sprite::create("images/ui/btn_shop.png");
    ASSERT_TRUE(screen && shown);
    screen->addChild(shown);
    // Loaded but used by no sprite, so this texture is the one to be freed, while the shop picture
    // is held by a sprite on the screen.
    ASSERT_NE(engine::TextureCache::getInstance()->addImage("images/ui/btn_awards.png"), nullptr);
    Director::getInstance()->replaceScene(engine::TransitionFade::create(0.3f, sceneWith(screen), engine::Color3B(98, 221, 251)));

    int frame = 0;
    // The limit of 120 frames ends the loop if the music never starts; the assertion after it then
    // reports the failure.
    while (musicStarts() == 0 && frame < 120) {
        frames.step();
        ++frame;
        if (Director::getInstance()->isInTransition()) {
            EXPECT_EQ(musicStarts(), 0u) << "not during the fade (frame " << frame << ")";
        }
    }
    ASSERT_EQ(musicStarts(), 1u);
    EXPECT_GE(frame, 18) << "the music waited for the 0.3 s fade";
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    const auto& call = audio->calls().back();
    EXPECT_EQ(call.path, "audio/background.mp3");
    EXPECT_TRUE(call.loop);

    // The wait of 0.5 s is 30 frames. The checks at 28 and 32 frames after the music started
    // bracket it, with two frames of slack on either side.
    frames.step(28);
    EXPECT_TRUE(cached("images/ui/btn_awards.png")) << "freed too early";
    frames.step(4);
    EXPECT_FALSE(cached("images/ui/btn_awards.png")) << "unused texture freed 0.5 s after the transition";
    EXPECT_TRUE(cached("images/ui/btn_shop.png")) << "a texture on screen stays";

    // The next screen frees again and leaves the running music alone.
    BaseSceneLayer* next = BaseSceneLayer::create();
    // Loaded again because the first screen freed it; its absence later proves that the second
    // screen did its own clean-up.
    ASSERT_NE(engine::TextureCache::getInstance()->addImage("images/ui/btn_awards.png"), nullptr);
    Director::getInstance()->replaceScene(engine::TransitionFade::create(0.3f, sceneWith(next)));
    // One second covers the 0.3 s fade and the 0.5 s wait after it, with 0.2 s to spare.
    frames.advance(1.f);
    EXPECT_FALSE(cached("images/ui/btn_awards.png"));
    EXPECT_FALSE(cached("images/ui/btn_shop.png")) << "the previous screen's texture is unused now";
    EXPECT_EQ(musicStarts(), 1u);
}

// Without a transition there is nothing to wait for, so the music has started before the first
// frame is stepped.
TEST_F(BaseSceneLayerTest, TheFirstScreenStartsTheMusicAtOnce) {
    Director::getInstance()->runWithScene(sceneWith(BaseSceneLayer::create()));
    EXPECT_EQ(musicStarts(), 1u);
}

// --- BackgroundLayer ----------------------------------------------------------------------

/// The draws a backdrop of world "math" takes from the random stream, replayed in order.
struct MathBackdropDraws {
    // The two fields marked for random items stay 0 in world items, because replay starts from a
    // zeroed struct and doesn't draw them.
    struct Item {
        int index;
        long rotation;  // random items only
        long x0;
        long crossingWhole;
        long spinWhole;  // random items only
    };
    // Four draws from 0 to 4 for each of the six waves, added to the base skews of the wave's
    // sway.
    long sways[6][4];
    Item randItems[5];
    Item worldItems[4];
    // The draw that follows the backdrop's last one. Comparing it with the live stream shows
    // whether the backdrop took one draw too many or too few.
    long nextAfter;

    // The order of the draws is the contract: 6 x 4 sways, then 5 random items with 5 draws each,
    // then 4 world items with 3 each, 61 in all. Moving, adding or dropping one shifts everything
    // after it. The width must not be 0, as it is a divisor, and the shared stream is left seeded
    // by this call.
    static MathBackdropDraws replay(long seed, long width) {
        MathBackdropDraws d{};
        Random::seed(seed);
        for (auto& wave : d.sways)
            for (long& sway : wave) sway = Random::next() % 5;
        for (auto& item : d.randItems) {
            item.index = static_cast<int>(Random::next() % 4) + 1;
            item.rotation = Random::next() % 360;
            item.x0 = Random::next() % width;
            item.crossingWhole = Random::next() % 5;
            item.spinWhole = Random::next() % 5;
        }
        // World items take neither a rotation nor a spin from the stream, and their picture is one
        // of three, not four, since "math" has three kinds.
        for (auto& item : d.worldItems) {
            item.index = static_cast<int>(Random::next() % 3) + 1;
            item.x0 = Random::next() % width;
            item.crossingWhole = Random::next() % 5;
        }
        d.nextAfter = Random::next();
        return d;
    }
};

class BackgroundLayerTest : public uitest::UiTest {
protected:
    void SetUp() override {
        uitest::UiTest::SetUp();
        // With the wall clock frozen, a backdrop's seed is known in advance and doesn't change
        // between two backdrops made in one test.
        engine::Clock::setManual(1000, kFrozenWallSeconds);
        win = Director::getInstance()->getWinSize();
    }

    /// A short description of every child, to compare two backdrops.
    static std::vector<std::string> describe(BackgroundLayer* layer) {
        std::vector<std::string> out;
        for (Node* child : layer->getChildren()) {
            // The cast is unchecked, so this holds only while all the children of a backdrop are
            // sprites. Skew isn't part of the description, so differing sways alone would not make
            // two backdrops differ.
            auto* sprite = static_cast<Sprite*>(child);
            out.push_back(picture(child) + " " + std::to_string(child->getPositionX()) + "," +
                          std::to_string(child->getPositionY()) + " r" + std::to_string(child->getRotation()) + " o" +
                          std::to_string(child->getOpacity()) + " f" + std::to_string(sprite->isFlippedX()) +
                          std::to_string(sprite->isFlippedY()));
        }
        return out;
    }

    Size win;
};

TEST_F(BackgroundLayerTest, DrawsFromTheSharedRandomStreamInItsOrder) {
    // Has to come before the backdrop is made, since replaying reseeds the stream that the
    // backdrop also draws from.
    const MathBackdropDraws d = MathBackdropDraws::replay(kFrozenWallSeconds, static_cast<long>(win.width));
    Random::seed(12345);  // the backdrop must reseed by itself
    BackgroundLayer* layer = BackgroundLayer::create("math");
    ASSERT_NE(layer, nullptr);
    // Must directly follow create: another draw in between would move the stream on and break the
    // comparison.
    EXPECT_EQ(Random::next(), d.nextAfter) << "the backdrop took exactly its draws";
    EXPECT_EQ(layer->getSize(), win);

    const auto& children = layer->getChildren();
    // The order of the children gives the indexes used below: 0 is the gradient, 1 to 6 the waves,
    // 7 to 11 the random items and 12 to 15 the world items.
    ASSERT_EQ(children.size(), 16u);

    // The gradient covers the window from its lower-left corner.
    auto* gradient = static_cast<Sprite*>(children[0]);
    EXPECT_TRUE(endsWith(picture(gradient), "images/worlds/math/background/bg_gradient.png"));
    EXPECT_EQ(gradient->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(gradient->getPosition(), Vec2::ZERO);
    const Size pictureSize = gradient->getContentSize();
    // The larger of the two ratios makes the picture cover the window without distortion. A 240 x
    // 320 picture in a 480 x 320 window has the ratios 2 and 1, so it is scaled by 2 and reaches
    // past the top.
    EXPECT_FLOAT_EQ(gradient->getScale(), std::max(win.width / pictureSize.width, win.height / pictureSize.height));

    const struct {
        int picture;
        float height;
        bool flippedX, flippedY;
        float rotation;
    } waves[] = {{1, 0.98f, false, false, 0.f}, {2, 0.75f, false, true, 20.f}, {3, 0.58f, false, true, 20.f},
                 {1, 0.35f, true, true, 0.f},   {2, 0.22f, true, true, 0.f},   {3, 0.05f, false, false, 0.f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("wave " + std::to_string(i + 1));
        auto* wave = static_cast<Sprite*>(children[1 + i]);
        EXPECT_TRUE(endsWith(picture(wave), "images/background/waves/wave_" + std::to_string(waves[i].picture) + ".png"));
        EXPECT_EQ(wave->getPosition(), Vec2(0.5f * win.width, waves[i].height * win.height));
        EXPECT_EQ(wave->isFlippedX(), waves[i].flippedX);
        EXPECT_EQ(wave->isFlippedY(), waves[i].flippedY);
        EXPECT_FLOAT_EQ(wave->getRotation(), waves[i].rotation);
        EXPECT_EQ(wave->getOpacity(), 60);
    }
    const float randHeights[] = {0.9f, 0.7f, 0.5f, 0.3f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("random item " + std::to_string(i));
        Node* item = children[7 + i];
        EXPECT_TRUE(endsWith(picture(item),
                             "images/background/random/bg_item_" + std::to_string(d.randItems[i].index) + ".png"));
        EXPECT_FLOAT_EQ(item->getRotation(), static_cast<float>(d.randItems[i].rotation));
        EXPECT_EQ(item->getPosition(), Vec2(static_cast<float>(d.randItems[i].x0), randHeights[i] * win.height));
    }
    // World items lie at 0.2, 0.4, 0.6 and 0.8 of the height, halfway between the rows of the
    // random items.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("world item " + std::to_string(i));
        Node* item = children[12 + i];
        EXPECT_TRUE(endsWith(picture(item), "images/worlds/math/background/bg_item_" +
                                                std::to_string(d.worldItems[i].index) + ".png"));
        EXPECT_FLOAT_EQ(item->getRotation(), 0.f);
        EXPECT_EQ(item->getPosition(),
                  Vec2(static_cast<float>(d.worldItems[i].x0), (0.2f + 0.2f * static_cast<float>(i)) * win.height));
    }

    // Run it: after 1 s every item that is still on its first trip shows its crossing time
    // (and a random item its spin period) in the drawn ranges.
    runScene(sceneWith(layer));
    // Together with the frame that has passed by now this makes 60, so positions are read exactly
    // 1 s into the run and a distance equals a speed.
    frames.step(59);
    // Works the crossing time back from the distance covered in 1 s. The first trip takes the
    // share of the crossing time that x0 leaves. In a window 1000 wide, an item 100 wide at x0 =
    // 500 has a share of 0.5; if it stands at 600 after 1 s, the trip to 1100 takes 600 / 100 = 6
    // s, so a crossing takes 12 s. Only the whole seconds are drawn from the stream, so a range of
    // one second is accepted.
    auto checkDrift = [&](Node* item, const MathBackdropDraws::Item& drawn, const std::string& what) {
        const float width = item->getContentSize().width;
        const float endX = win.width + width;
        const float x0 = static_cast<float>(drawn.x0);
        const float share = 1.f - x0 / win.width;
        // Near the right edge the first trip may be over before the reading, and the sum would
        // mean nothing. 11 s plus the drawn seconds is the longest crossing; a trip of 1.5 s by
        // that measure still takes at least 1.36 s by the shortest, so the items that are kept are
        // safely under way.
        if ((11.f + static_cast<float>(drawn.crossingWhole)) * share < 1.5f) return;  // may have finished its first trip
        const float firstTrip = (endX - x0) / (item->getPositionX() - x0);
        const float crossing = firstTrip / share;
        EXPECT_GE(crossing, 10.f + static_cast<float>(drawn.crossingWhole) - kPeriodTolerance) << what;
        EXPECT_LE(crossing, 11.f + static_cast<float>(drawn.crossingWhole) + kPeriodTolerance) << what;
    };
    for (int i = 0; i < 5; ++i) {
        Node* item = children[7 + i];
        checkDrift(item, d.randItems[i], "random item " + std::to_string(i));
        // Turning by 30 degrees in the one second means 360 / 30 = 12 s a turn. The rotation has
        // to be read without wrapping: from 350 it must go to 380, not to 20.
        const float spin = 360.f / (item->getRotation() - static_cast<float>(d.randItems[i].rotation));
        EXPECT_GE(spin, 10.f + static_cast<float>(d.randItems[i].spinWhole) - kPeriodTolerance) << i;
        EXPECT_LE(spin, 11.f + static_cast<float>(d.randItems[i].spinWhole) + kPeriodTolerance) << i;
    }
    for (int i = 0; i < 4; ++i) checkDrift(children[12 + i], d.worldItems[i], "world item " + std::to_string(i));

    // The waves sway through their four drawn skews, again and again.
    Node* wave = children[1];
    // The sways end after 2.5, 5, 9.5 and 14 s, which are frames 150, 300, 570 and 840. The last
    // row is 150 frames into the second round and repeats the first row's skews. A draw of 3 for
    // the first sway gives a skew of -13.
    const struct {
        int frame;
        float skewX, skewY;
    } sways[] = {{150, -(10.f + d.sways[0][0]), 1.f},  {300, 10.f + d.sways[0][1], -1.f},
                 {570, -(15.f + d.sways[0][2]), 1.f},  {840, 15.f + d.sways[0][3], -1.f},
                 {990, -(10.f + d.sways[0][0]), 1.f}};
    int at = 60;
    for (const auto& sway : sways) {
        // Steps only the difference to the next moment, 90 frames for the first row, because 60
        // have already passed.
        frames.step(sway.frame - at);
        at = sway.frame;
        EXPECT_NEAR(wave->getSkewX(), sway.skewX, kPositionTolerance) << "frame " << sway.frame;
        EXPECT_NEAR(wave->getSkewY(), sway.skewY, kPositionTolerance) << "frame " << sway.frame;
    }
}

TEST_F(BackgroundLayerTest, BackdropsMadeInTheSameSecondAreTheSame) {
    BackgroundLayer* first = BackgroundLayer::create("math");
    BackgroundLayer* second = BackgroundLayer::create("math");
    BackgroundLayer* menu = BackgroundLayer::create("menu");
    BackgroundLayer* tutorial = BackgroundLayer::create("tutorial");
    ASSERT_TRUE(first && second && menu && tutorial);
    EXPECT_EQ(describe(first), describe(second));
    EXPECT_EQ(describe(menu), describe(first)) << "\"menu\" is drawn as \"math\"";
    EXPECT_EQ(describe(tutorial), describe(first)) << "\"tutorial\" is drawn as \"math\"";

    // Moves the wall clock into the next second, so the next backdrop gets another seed.
    engine::Clock::advance(1000);
    BackgroundLayer* later = BackgroundLayer::create("math");
    EXPECT_NE(describe(later), describe(first)) << "a second later the stream is seeded anew";
}

TEST_F(BackgroundLayerTest, EachWorldHasItsOwnLook) {
    const struct {
        const char* name;
        int waveOpacity;
        int kinds;
    } cases[] = {{"math", 60, 3}, {"science", 10, 2}, {"art", 150, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BackgroundLayer* layer = BackgroundLayer::create(c.name);
        ASSERT_NE(layer, nullptr);
        const auto& children = layer->getChildren();
        ASSERT_EQ(children.size(), 16u);
        EXPECT_TRUE(endsWith(picture(children[0]),
                             std::string("images/worlds/") + c.name + "/background/bg_gradient.png"));
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(children[i]->getOpacity(), c.waveOpacity);
        // Which picture an item got depends on the seed, so it is enough that it is one of the
        // world's kinds, numbered from 1.
        for (int i = 12; i < 16; ++i) {
            const std::string path = picture(children[i]);
            bool known = false;
            for (int k = 1; k <= c.kinds; ++k)
                known |= endsWith(path, std::string("images/worlds/") + c.name + "/background/bg_item_" +
                                            std::to_string(k) + ".png");
            EXPECT_TRUE(known) << path;
        }
    }
}

TEST_F(BackgroundLayerTest, AnotherWorldGetsItsGradientOpaqueWavesAndNoWorldItems) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Makes up a world by giving it nothing but a gradient, copied from "math". The pictures of
    // the waves and random items are shared by all worlds, so they need no copies.
    const std::string extra = dir.folder() + "extra/";
    ASSERT_TRUE(files->createDirectory(extra + "images/worlds/candy/background"));
    const std::string gradient = files->fullPathForFilename("images/worlds/math/background/bg_gradient.png");
    ASSERT_FALSE(gradient.empty());
    ASSERT_TRUE(files->writeStringToFile(files->getStringFromFile(gradient),
                                         extra + "images/worlds/candy/background/bg_gradient.png"));
    // The extra folder comes first; the usual resource folder stays in the list, because the
    // shared pictures are still found there.
    files->setSearchPaths({extra, "PVResources"});

    BackgroundLayer* layer = BackgroundLayer::create("candy");
    ASSERT_NE(layer, nullptr);
    const auto& children = layer->getChildren();
    ASSERT_EQ(children.size(), 12u) << "gradient, six waves, five random items";
    EXPECT_TRUE(endsWith(picture(children[0]), "images/worlds/candy/background/bg_gradient.png"));
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(children[i]->getOpacity(), 255);
    for (int i = 7; i < 12; ++i) EXPECT_NE(picture(children[i]).find("images/background/random/"), std::string::npos);

    // A null name gives no backdrop instead of a crash.
    EXPECT_EQ(BackgroundLayer::create(nullptr), nullptr);
}

TEST_F(BackgroundLayerTest, ItemsFinishTheirFirstTripThenCrossFromTheLeftForever) {
    BackgroundLayer* layer = BackgroundLayer::create("math");
    ASSERT_NE(layer, nullptr);
    runScene(sceneWith(layer));
    const long width = static_cast<long>(win.width);

    // Seeds whose first draw puts the item at the left edge and near the right edge.
    auto seedFor = [width](auto wanted) {
        for (long seed = 1; seed < 2000000; ++seed) {
            Random::seed(seed);
            if (wanted(Random::next() % width)) return seed;
        }
        // Real seeds are positive, so -1 means that none was found, and the loop below stops on
        // it. The L matters: both returns must have type long for the lambda's return type to be
        // deduced.
        return -1L;
    };
    const struct {
        const char* name;
        long seed;
    } cases[] = {{"starting at x0 = 0", seedFor([](long x0) { return x0 == 0; })},
                 {"starting near the right edge", seedFor([width](long x0) { return x0 >= width - 8; })}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.seed, 0);
        // Seeds twice: once to read the two draws, then again so that createWorldItem takes the
        // same ones. The picture's number is passed in and not drawn, so x0 is the first draw
        // here, while in a whole backdrop it follows the index.
        Random::seed(c.seed);
        const float x0 = static_cast<float>(Random::next() % width);
        const long crossingWhole = Random::next() % 5;
        Random::seed(c.seed);
        Sprite* item = layer->createWorldItem(1, "math", 100.f);
        ASSERT_NE(item, nullptr);
        layer->addChild(item);
        EXPECT_EQ(item->getPosition(), Vec2(x0, 100.f));
        const float itemWidth = item->getContentSize().width;
        const float endX = win.width + itemWidth;

        // The first trip ends at the right edge after the share of the crossing time left.
        int firstTripFrames = 0;
        // The longest first trip is 11 + 4 = 15 s, or 900 frames, so 2000 is reached only if the
        // item never arrives. The tolerance keeps float rounding at the end from adding a frame.
        while (item->getPositionX() < endX - kPositionTolerance && firstTripFrames < 2000) {
            frames.step();
            ++firstTripFrames;
        }
        // Then it jumps off the left edge and crosses at the speed of one crossing time.
        frames.step();
        const float startX = item->getPositionX();
        // Accepts a start at the left end or a little further in, as part of a frame may already
        // have been spent on the new crossing. For an item 100 wide in a window 1000 wide the
        // whole way is 1200, so it must lie left of -100 + 20 = -80.
        EXPECT_LT(startX, -itemWidth + (endX + itemWidth) / 60.f);
        EXPECT_FLOAT_EQ(item->getPositionY(), 100.f);
        frames.step(60);
        // The same sum as in the drift check, but over a full crossing: 1200 units at 100 in one
        // second make 12 s.
        const float crossing = (endX + itemWidth) / (item->getPositionX() - startX);
        EXPECT_GE(crossing, 10.f + static_cast<float>(crossingWhole) - kPeriodTolerance);
        EXPECT_LE(crossing, 11.f + static_cast<float>(crossingWhole) + kPeriodTolerance);
        // The first trip is timed by the share of the window left, not by the distance. From x0 =
        // 0 it takes the whole crossing time; from 992 of 1000 with a 12 s crossing it takes 0.008
        // x 12, about 0.1 s or 6 frames. Two frames of error are allowed.
        const float expectedFirstTrip = crossing * (1.f - x0 / win.width);
        EXPECT_NEAR(firstTripFrames / 60.f, expectedFirstTrip, 2.f / 60.f);
        item->removeFromParent();
    }
}
