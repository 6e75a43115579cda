#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Items/Coin.h"
#include "ItemsTestSupport.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;
using itemstest::kSubStep;
using itemstest::PlayWorld;

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
/// Velocity factor of one physics step for the coin's linear damping of 6.
const double kLinearFactor = 1.0 - 6.0 * kSubStep;
/// Angular velocity factor of one physics step for the angular damping of 2.5.
const double kAngularFactor = 1.0 - 2.5 * kSubStep;

std::string spinFrameName(int index) {
    char name[32];
    std::snprintf(name, sizeof(name), "coin_3d_000%02d", index);
    return name;
}

constexpr const char* kPenceSheet = "images/coins/pence/coin.plist";
constexpr const char* kCloudSheet = "images/cloud/cloud.plist";

bool shows(Sprite* sprite, const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame && sprite->isFrameDisplayed(frame);
}

/// A coin lying in the play layer of a running physics world with nothing else in it.
class CoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        play = std::make_unique<PlayWorld>();
        coin = Coin::create("coin_pence");
        ASSERT_NE(coin, nullptr);
        play->gameLayer->addChild(coin);
        coin->setPosition(Vec2(192.f, 100.f));
        body = coin->getBody();
        ASSERT_NE(body, nullptr);
    }
    void TearDown() override { play.reset(); }

    std::unique_ptr<PlayWorld> play;
    Coin* coin = nullptr;
    MyPhysicsBody* body = nullptr;
};

TEST_F(CoinTest, CreateNeedsTheSkinsFirstSpinFrame) {
    EXPECT_TRUE(shows(coin, "coin_3d_00000"));
    EXPECT_EQ(coin->getCoinType(), "coin_pence");
    for (const char* type : {"coin_dime", "coin_yen"}) {
        Coin* other = Coin::create(type);
        ASSERT_NE(other, nullptr) << type;
        EXPECT_FALSE(other->getBody()->getShapes().empty()) << type;
    }
    LogCapture capture;
    EXPECT_EQ(Coin::create("coin_gold"), nullptr);
    // Too short to name a skin: refused instead of reading past the text.
    EXPECT_EQ(Coin::create("coin"), nullptr);
    EXPECT_EQ(Coin::create(""), nullptr);
    EXPECT_TRUE(capture.contains("Coin: coin type \"coin\" is too short"));
}

// The impulse sets the speed at once; then every physics step multiplies it by 1 − 6·dt, so a
// coin shot at v0 comes to rest v0 / 6 points further on.
TEST_F(CoinTest, ShotCoinSlidesAndSlowsByTheDampingRule) {
    const Vec2 start = body->getPosition();
    const double v0 = 600.0;
    coin->shoot(Vec2(0.f, static_cast<float>(v0) * body->getMass()));
    EXPECT_NEAR(body->getVelocity().y, v0, 1e-3);
    EXPECT_TRUE(coin->isMoving());

    for (int step = 1; step <= 90; ++step) {
        play->subSteps(1);
        const double factor = std::pow(kLinearFactor, step);
        ASSERT_NEAR(body->getVelocity().y, v0 * factor, 1e-3 * v0) << "step " << step;
        ASSERT_NEAR(body->getPosition().y - start.y, v0 * (1.0 - factor) / 6.0, 1e-2) << "step " << step;
    }
    EXPECT_NEAR(body->getVelocity().x, 0.f, 1e-4f);
    // The node follows the body; the picture stays upright.
    EXPECT_NEAR(coin->getPosition().y, body->getPosition().y, itemstest::kPointTolerance);
    EXPECT_FLOAT_EQ(coin->getRotation(), 0.f);

    int frames = 0;
    while (coin->isMoving() && frames < 600) {
        play->frames(1);
        ++frames;
    }
    EXPECT_FALSE(coin->isMoving());
    EXPECT_NEAR(body->getPosition().y - start.y, v0 / 6.0, 1.0);
}

// The body's turning is collected into the spin angle; the picture shows frame
// floor(angle / 5), counting up for clockwise turning and down through the wrap otherwise.
TEST_F(CoinTest, TurningBodySpinsThroughTheFramesAndKeepsItsShapesUpright) {
    struct Case {
        const char* name;
        double angularVelocity;  // radians/s, counter-clockwise
    };
    for (const Case& c : {Case{"counter-clockwise", 9.0}, Case{"clockwise", -12.0}}) {
        SCOPED_TRACE(c.name);
        coin->reset(Vec2(192.f, 100.f), 1.f);
        body->setAngularVelocity(0.f);
        play->subSteps(1);
        const double angleBefore = coin->getSpinAngle();
        body->setAngularVelocity(static_cast<float>(c.angularVelocity));

        double expected = angleBefore;
        int framesSeen = 0;
        int lastFrame = coin->getSpinFrame();
        LogCapture capture;
        for (int step = 0; step < 60; ++step) {
            // Clockwise degrees are negative counter-clockwise radians.
            expected -= c.angularVelocity * std::pow(kAngularFactor, step) * kSubStep * kRadiansToDegrees;
            play->subSteps(1);
            const double wrapped = expected - 360.0 * std::floor(expected / 360.0);
            ASSERT_NEAR(coin->getSpinAngle(), wrapped, 1e-2) << "step " << step;
            const int frame = static_cast<int>(std::floor(coin->getSpinAngle() / 5.f));
            ASSERT_EQ(coin->getSpinFrame(), frame) << "step " << step;
            ASSERT_TRUE(shows(coin, spinFrameName(frame))) << "step " << step;
            if (frame != lastFrame) ++framesSeen;
            lastFrame = frame;
            // The body never keeps an angle.
            ASSERT_NEAR(body->getRotation(), 0.f, 1e-4f);
            ASSERT_FLOAT_EQ(coin->getRotation(), 0.f);
        }
        EXPECT_GT(framesSeen, 10);
        EXPECT_TRUE(capture.contains("Spriteframe: coin_3d_000"));
        if (c.angularVelocity > 0) {
            // The first frame after 0 going backwards is the last one.
            EXPECT_TRUE(capture.contains("Spriteframe: coin_3d_00071"));
        }
    }
}

TEST_F(CoinTest, SlowTurningIsDroppedAndStopped) {
    body->setAngularVelocity(0.45f);
    play->subSteps(1);
    EXPECT_FLOAT_EQ(coin->getSpinAngle(), 0.f);
    EXPECT_EQ(coin->getSpinFrame(), 0);
    EXPECT_FLOAT_EQ(body->getAngularVelocity(), 0.f);
    EXPECT_NEAR(body->getRotation(), 0.f, 1e-6f);
}

TEST_F(CoinTest, RebuildingAtANewZoomKeepsSpeedAndDirection) {
    body->setVelocity(Vec2(300.f, 200.f));
    play->frames(3);
    const Vec2 before = body->getVelocity();
    const float massBefore = body->getMass();

    play->setZoom(0.5f);
    coin->updatePhysics(0.5f);
    EXPECT_FLOAT_EQ(body->getVelocity().x, before.x);
    EXPECT_FLOAT_EQ(body->getVelocity().y, before.y);
    // The outline is built at the new zoom: half the size, a quarter of the mass.
    EXPECT_NEAR(body->getMass(), massBefore * 0.25f, massBefore * 1e-3f);

    play->subSteps(1);
    const Vec2 after = body->getVelocity();
    const Vec2 positionBefore = body->getPosition();
    EXPECT_NEAR(after.x, before.x * kLinearFactor, 1e-3f);
    EXPECT_NEAR(after.y, before.y * kLinearFactor, 1e-3f);
    EXPECT_NEAR(itemstest::worldBounds(body).size.width, 0.96f * coin->getContentSize().width * 0.5f, 1e-2f);

    // It goes on in the same direction from where the zoom put it.
    play->subSteps(1);
    const Vec2 moved = body->getPosition() - positionBefore;
    EXPECT_NEAR(moved.x * before.y - moved.y * before.x, 0.f, 1e-2f);
    EXPECT_GT(moved.x, 0.f);
}

TEST_F(CoinTest, MovingMeansATruncatedSquaredSpeedAboveTen) {
    const struct {
        Vec2 velocity;
        bool moving;
    } cases[] = {
        {Vec2(std::sqrt(10.99f), 0.f), false}, {Vec2(0.f, -3.3182f), true}, {Vec2(2.5f, 2.f), false},
        {Vec2(-2.5f, 2.5f), true},             {Vec2::ZERO, false},
    };
    for (const auto& c : cases) {
        body->setVelocity(c.velocity);
        EXPECT_EQ(coin->isMoving(), c.moving) << c.velocity.x << ", " << c.velocity.y;
    }
}

TEST_F(CoinTest, ContainsPointsWithinHalfItsWidthTimesTheFactor) {
    const float half = coin->getContentSize().width * 0.5f;
    const Vec2 centre = coin->convertToWorldSpace(Vec2(half, coin->getContentSize().height * 0.5f));
    // The rim counts as inside (within float rounding of the picture's size).
    EXPECT_TRUE(coin->containsPoint(centre + Vec2(half - 1e-4f, 0.f), 1.f));
    EXPECT_FALSE(coin->containsPoint(centre + Vec2(half + 0.01f, 0.f), 1.f));
    EXPECT_TRUE(coin->containsPoint(centre + Vec2(0.f, -2.f * half + 1e-4f), 2.f));
    EXPECT_FALSE(coin->containsPoint(centre + Vec2(0.f, 0.6f * half), 0.5f));
    EXPECT_FLOAT_EQ(coin->distanceToPoint(centre + Vec2(3.f, 4.f), 7.f), 5.f);
}

TEST_F(CoinTest, KillPlaysTheCloudOnceAndResetPutsTheCoinBack) {
    body->setAngularVelocity(-12.f);
    play->frames(5);
    const int spinFrame = coin->getSpinFrame();
    ASSERT_NE(spinFrame, 0);
    Sprite* cloud = coin->getCloud();
    ASSERT_NE(cloud, nullptr);
    ASSERT_TRUE(shows(cloud, "cloud_00008"));
    ASSERT_FALSE(cloud->isVisible());

    coin->kill();
    EXPECT_TRUE(coin->isKilled());
    EXPECT_TRUE(cloud->isVisible());
    const size_t running = coin->getNumberOfRunningActions() + cloud->getNumberOfRunningActions();
    coin->kill();
    EXPECT_EQ(coin->getNumberOfRunningActions() + cloud->getNumberOfRunningActions(), running);

    // The spin is frozen while killed.
    const float spinAngle = coin->getSpinAngle();
    play->frames(24);  // 0.4 s: the coin has faded out, the cloud has started
    EXPECT_FLOAT_EQ(coin->getSpinAngle(), spinAngle);
    EXPECT_EQ(coin->getOpacity(), 0);
    EXPECT_EQ(cloud->getOpacity(), 255);
    play->frames(60);  // 0.2 s + 23 × 0.05 s have passed
    EXPECT_TRUE(shows(cloud, "cloud_00027"));

    body->applyForce(Vec2(5.f, 5.f));
    body->setVelocity(Vec2(40.f, -30.f));
    coin->setScale(1.4f);
    coin->setColor(Color3B::RED);
    coin->reset(Vec2(60.f, 70.f), 0.5f);
    EXPECT_FALSE(coin->isKilled());
    EXPECT_FALSE(cloud->isVisible());
    EXPECT_EQ(coin->getOpacity(), 255);
    EXPECT_FLOAT_EQ(coin->getScale(), 1.f);
    EXPECT_EQ(coin->getColor(), Color3B::WHITE);
    EXPECT_EQ(coin->getPosition(), Vec2(60.f, 70.f));
    EXPECT_EQ(body->getVelocity(), Vec2::ZERO);
    EXPECT_EQ(body->getForce(), Vec2::ZERO);
    EXPECT_EQ(coin->getSpinFrame(), spinFrame);
    EXPECT_TRUE(shows(coin, spinFrameName(spinFrame)));
    EXPECT_NEAR(itemstest::worldBounds(body).size.width, 0.96f * coin->getContentSize().width * 0.5f, 1e-2f);

    // A kill after the reset plays the cloud again.
    coin->kill();
    EXPECT_TRUE(cloud->isVisible());
    play->frames(30);
    EXPECT_EQ(coin->getOpacity(), 0);
}

TEST_F(CoinTest, SelectionRingFadesInAndOutOnce) {
    Sprite* ring = coin->getSelectedSprite();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getAnchorPoint(), Vec2(0.52f, 0.5f));
    EXPECT_EQ(ring->getLocalZOrder(), -1);
    EXPECT_EQ(ring->getOpacity(), 0);

    coin->setSelected(true);
    play->actionFrames(10);
    EXPECT_EQ(ring->getOpacity(), 255);

    coin->setSelected(false);
    coin->setSelected(false);
    EXPECT_EQ(ring->getNumberOfRunningActions(), 1u);
    EXPECT_NE(ring->getActionByTag(Coin::kSelectFadeOutTag), nullptr);
    play->actionFrames(10);
    EXPECT_EQ(ring->getOpacity(), 0);
    EXPECT_EQ(ring->getActionByTag(Coin::kSelectFadeOutTag), nullptr);

    // Deselecting does not stop a fade-in that still runs.
    coin->setSelected(true);
    coin->setSelected(false);
    EXPECT_EQ(ring->getNumberOfRunningActions(), 2u);
}

TEST_F(CoinTest, FeedbackGlowsFlashForEightTenthsOfASecond) {
    Sprite* green = coin->getCorrectSprite();
    Sprite* red = coin->getWrongSprite();
    ASSERT_TRUE(green && red);
    EXPECT_EQ(green->getLocalZOrder(), -1);
    EXPECT_EQ(red->getLocalZOrder(), -1);
    EXPECT_EQ(coin->getCloud()->getLocalZOrder(), 0);
    coin->animateCorrectMove();
    play->actionFrames(18);  // 0.3 s in
    EXPECT_EQ(green->getOpacity(), 255);
    EXPECT_EQ(red->getOpacity(), 0);
    coin->animateCorrectMove();  // restarts from where the glow is
    play->actionFrames(48);
    EXPECT_EQ(green->getOpacity(), 0);
    EXPECT_EQ(green->getNumberOfRunningActions(), 0u);

    coin->animateWrongMove();
    play->actionFrames(24);
    EXPECT_EQ(red->getOpacity(), 255);
    play->actionFrames(24);
    EXPECT_EQ(red->getOpacity(), 0);
}

// A rematch builds the next level's coins while the old level's coins still exist; the sheets
// stay loaded while any coin uses them.
TEST_F(CoinTest, SharedSheetsStayWhileAnyCoinUsesThem) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    Coin* nextLevelCoin = Coin::create("coin_pence");
    ASSERT_NE(nextLevelCoin, nullptr);
    nextLevelCoin->retain();
    play->actionFrames(1);  // drains the autorelease pool

    coin->removeFromParent();  // the old level's coin is destroyed
    coin = nullptr;
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(kPenceSheet));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(kCloudSheet));
    EXPECT_NE(cache->getSpriteFrameByName("coin_3d_00040"), nullptr);

    play->gameLayer->addChild(nextLevelCoin);
    nextLevelCoin->kill();
    play->actionFrames(90);
    EXPECT_TRUE(shows(nextLevelCoin->getCloud(), "cloud_00027"));
    nextLevelCoin->removeFromParent();
    nextLevelCoin->release();
}

// The next level's coins are made after the last level's are gone: they find the sheets still
// loaded (the very frames, not parsed again). The sheets of a skin no longer shown leave the
// cache once coins of another skin are made, so playing through every skin keeps one skin's
// frames.
TEST_F(CoinTest, SheetsOutliveTheirLastCoinUntilAnotherSkinIsShown) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    SpriteFrame* const spinFrame = cache->getSpriteFrameByName("coin_3d_00040");
    SpriteFrame* const cloudFrame = cache->getSpriteFrameByName("cloud_00020");
    ASSERT_NE(spinFrame, nullptr);
    ASSERT_NE(cloudFrame, nullptr);
    // Held here, so a frame parsed again could not take the old one's address.
    spinFrame->retain();
    cloudFrame->retain();
    const size_t framesOfOneSkin = cache->getSpriteFrameCount();

    auto replaceCoin = [&](const char* type) {
        if (coin) coin->removeFromParent();
        coin = nullptr;
        play->actionFrames(1);  // the old coin is destroyed before the new one is made
        coin = Coin::create(type);
        if (coin) play->gameLayer->addChild(coin);
        return coin != nullptr;
    };

    // The same level again: its coins are of the same skin.
    ASSERT_TRUE(replaceCoin("coin_pence"));
    EXPECT_EQ(cache->getSpriteFrameByName("coin_3d_00040"), spinFrame);
    EXPECT_EQ(cache->getSpriteFrameByName("cloud_00020"), cloudFrame);
    EXPECT_TRUE(shows(coin, "coin_3d_00000"));
    spinFrame->release();
    cloudFrame->release();

    // Another skin: the pence sheet is gone, the coin shows its own skin's frames.
    ASSERT_TRUE(replaceCoin("coin_dime"));
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(kPenceSheet));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("images/coins/dime/coin.plist"));
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(kCloudSheet));
    SpriteFrame* dimeFrame = cache->getSpriteFrameByName("coin_3d_00000");
    ASSERT_NE(dimeFrame, nullptr);
    EXPECT_NE(dimeFrame->getTexture()->getPath().find("/dime/"), std::string::npos);
    EXPECT_TRUE(coin->isFrameDisplayed(dimeFrame));

    for (const char* type : {"coin_euro", "coin_fengshui", "coin_rupee", "coin_won", "coin_yen", "coin_pence"}) {
        ASSERT_TRUE(replaceCoin(type)) << type;
        EXPECT_EQ(cache->getSpriteFrameCount(), framesOfOneSkin) << type;
    }
    for (const char* other : {"dime", "euro", "fengshui", "rupee", "won", "yen"}) {
        EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(std::string("images/coins/") + other + "/coin.plist"))
            << other;
    }
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(kPenceSheet));
}

}  // namespace
