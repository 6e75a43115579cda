#include <gtest/gtest.h>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Items/Coin.h"
#include "Items/Track.h"
#include "LevelTestSupport.h"
#include "Scenes/Layers/PauseLayer.h"
#include "engine/scene/Layer.h"

using namespace engine;
using namespace leveltest;

namespace {

/// A screen point above the coins of the tutorial, where a finger starts no aim.
const Vec2 kOffCoins(192.f, 470.f);

class ViewTest : public LevelTest {
protected:
    /// Two fingers `startDistance` points apart about `centre`; the second one moves so that
    /// they end `endDistance` apart. Both stay down.
    void pinchTo(const Vec2& centre, float startDistance, float endDistance) {
        const Vec2 first = centre - Vec2(startDistance * 0.5f, 0.f);
        input.touchBegin(1, InputInjector::framePixelFor(first));
        frames.step(1);
        input.touchBegin(2, InputInjector::framePixelFor(first + Vec2(startDistance, 0.f)));
        frames.step(1);
        // The first move only measures the distance.
        input.touchMove(2, InputInjector::framePixelFor(first + Vec2(startDistance, 0.f)));
        input.touchMove(2, InputInjector::framePixelFor(first + Vec2(endDistance, 0.f)));
        frames.step(1);
    }

    void liftBoth() {
        input.touchEnd(2);
        frames.step(1);
        input.touchEnd(1);
        frames.step(1);
    }
};

// Fingers 100 points closer lower the zoom by 0.5; the bodies are gone while the fingers are
// down and come back at the new zoom (mass grows with the square of the zoom) when one lifts.
TEST_F(ViewTest, APinchZoomsWithinItsBoundsAndRebuildsTheBodies) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    Coin* coin = access->coins()[0];
    const float massAtOne = coin->getBody()->getMass();

    pinchTo(kOffCoins, 200.f, 100.f);
    EXPECT_TRUE(access->pinching());
    EXPECT_FALSE(access->track()->hasPhysics());
    EXPECT_TRUE(coin->getBody()->getShapes().empty());
    EXPECT_FLOAT_EQ(access->gameLayer()->getScale(), 0.5f);
    liftBoth();
    EXPECT_FALSE(access->pinching());
    EXPECT_TRUE(access->track()->hasPhysics());
    EXPECT_FLOAT_EQ(access->physicsScale(), 0.5f);
    EXPECT_NEAR(coin->getBody()->getMass(), massAtOne * 0.25f, massAtOne * 0.01f);
    EXPECT_EQ(access->touchCount(), 0);
    EXPECT_EQ(access->moves(), 0);

    struct Case {
        float from, to, zoom;
    };
    for (const Case& c : {Case{100.f, 600.f, 1.2f}, Case{600.f, 20.f, 0.3f}}) {
        SCOPED_TRACE(c.zoom);
        ASSERT_TRUE(playUntilReady());
        pinchTo(kOffCoins, c.from, c.to);
        EXPECT_FLOAT_EQ(access->gameLayer()->getScale(), c.zoom);
        liftBoth();
        EXPECT_FLOAT_EQ(access->physicsScale(), c.zoom);
        EXPECT_NEAR(coin->getBody()->getMass(), massAtOne * c.zoom * c.zoom, massAtOne * 0.01f);
    }
}

// A shot taken at another zoom gets an impulse scaled with it, so it plays the same.
TEST_F(ViewTest, AShotAtAnotherZoomStillWins) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    pinchTo(kOffCoins, 200.f, 180.f);
    liftBoth();
    ASSERT_FLOAT_EQ(access->gameLayer()->getScale(), 0.9f);
    ASSERT_TRUE(playUntilReady());
    shoot(plannedShot());
    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, kShotFrames));
    EXPECT_EQ(access->moves(), 1);
}

TEST_F(ViewTest, APanMovesTheViewWithinItsBounds) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    const Size screen = access->gameLayer()->getContentSize();
    input.touchBegin(1, InputInjector::framePixelFor(kOffCoins));
    frames.step(1);
    input.touchMove(1, InputInjector::framePixelFor(kOffCoins + Vec2(1000.f, 1000.f)));
    frames.step(1);
    EXPECT_FLOAT_EQ(access->gameLayer()->getPosition().x, 0.8f * screen.width);
    EXPECT_FLOAT_EQ(access->gameLayer()->getPosition().y, 0.8f * screen.height);
    input.touchEnd(1);
    frames.step(30);
    // The camera keeps the view where the pan left it.
    EXPECT_FLOAT_EQ(access->gameLayer()->getPosition().x, 0.8f * screen.width);
    EXPECT_FLOAT_EQ(access->gameLayer()->getPosition().y, 0.8f * screen.height);
    EXPECT_EQ(access->moves(), 0);
}

// The back key opens the pause: the level stands still until it is resumed.
TEST_F(ViewTest, TheBackKeyDuringPlayPausesTheLevel) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    ASSERT_NE(access->pauseLayer(), nullptr);
    EXPECT_FALSE(access->pauseLayer()->isVisible());
    shoot(plannedShot());
    frames.step(2);
    input.pressBack();
    EXPECT_TRUE(access->paused());
    EXPECT_TRUE(access->pauseLayer()->isVisible());
    EXPECT_NE(access->pauseLayer()->getChildByName("blur"), nullptr);

    Coin* coin = access->coins()[0];
    const Vec2 frozen = coin->getPosition();
    const Vec2 view = access->gameLayer()->getPosition();
    frames.step(30);
    EXPECT_EQ(coin->getPosition(), frozen);
    EXPECT_EQ(access->gameLayer()->getPosition(), view);

    scene->didClickResume();
    EXPECT_FALSE(access->paused());
    EXPECT_FALSE(access->pauseLayer()->isVisible());
    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, kShotFrames))
        << "play goes on after the pause";
}

// The back key with two fingers down pauses mid-pinch; the fingers lift under the pause. The
// pinch still ends with them: after the resume the bodies are back and one finger aims again.
TEST_F(ViewTest, APinchEndedUnderThePauseLeavesTheLevelPlayable) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    Coin* coin = access->coins()[0];
    pinchTo(kOffCoins, 200.f, 180.f);
    ASSERT_TRUE(access->pinching());
    input.pressBack();
    ASSERT_TRUE(access->paused());
    liftBoth();
    EXPECT_FALSE(access->pinching());
    EXPECT_EQ(access->touchCount(), 0);
    EXPECT_TRUE(access->track()->hasPhysics()) << "the bodies come back at the pinch's zoom";
    EXPECT_FLOAT_EQ(access->physicsScale(), 0.9f);

    scene->didClickResume();
    ASSERT_TRUE(playUntilReady());
    shoot(plannedShot());
    EXPECT_EQ(access->moves(), 1) << "one finger aims and shoots again";
    EXPECT_EQ(access->shotCoin(), coin);
}

// A second finger while a coin is aimed turns the aim into a pinch: the arrow goes with the
// aim, and no shot follows when the fingers lift.
TEST_F(ViewTest, APinchStartedWhileAimingDropsTheArrow) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    Coin* coin = access->coins()[0];
    const Vec2 start = screenCentre(coin);
    input.touchBegin(1, InputInjector::framePixelFor(start));
    frames.step(1);
    input.touchMove(1, InputInjector::framePixelFor(start + Vec2(0.f, -60.f)));
    frames.step(1);
    Node* arrow = nullptr;
    for (Node* child : access->gameLayer()->getChildren()) {
        if (child->getLocalZOrder() == 2000) arrow = child;
    }
    ASSERT_NE(arrow, nullptr);
    ASSERT_TRUE(arrow->isVisible()) << "the pull shows the arrow";

    input.touchBegin(2, InputInjector::framePixelFor(kOffCoins));
    frames.step(1);
    EXPECT_TRUE(access->pinching());
    EXPECT_FALSE(arrow->isVisible());
    liftBoth();
    frames.step(5);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_EQ(access->moves(), 0);
    EXPECT_EQ(access->shotCoin(), nullptr);
}

TEST_F(ViewTest, TouchesDuringTheIntroDoNothing) {
    ASSERT_NE(open("tutorial", 0), nullptr);
    frames.step(3);
    ASSERT_TRUE(access->zooming());
    pullAndRelease(0, Vec2(0.f, -1.f), 120.f);
    ASSERT_TRUE(playUntilReady());
    EXPECT_EQ(access->moves(), 0);
    EXPECT_EQ(access->shotCoin(), nullptr);
    EXPECT_EQ(access->touchCount(), 0);
}

}  // namespace
