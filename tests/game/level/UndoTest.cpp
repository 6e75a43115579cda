#include <gtest/gtest.h>

#include "Constants.h"
#include "Items/Coin.h"
#include "Items/Track.h"
#include "LevelTestSupport.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Layer.h"

using namespace engine;
using namespace leveltest;

namespace {

constexpr int kFramesPerSecond = 60;

class UndoTest : public LevelTest {
protected:
    void expectCoinsAt(const std::vector<Vec2>& expected) {
        const std::vector<Vec2> now = coinPositions();
        ASSERT_EQ(now.size(), expected.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_NEAR(now[i].x, expected[i].x, kPointTolerance) << "coin " << i;
            EXPECT_NEAR(now[i].y, expected[i].y, kPointTolerance) << "coin " << i;
        }
    }

    static int undoAnimations(const LogCapture& log) {
        int count = 0;
        for (const std::string& line : log.lines())
            count += line.find("UNDO: ANIM") != std::string::npos ? 1 : 0;
        return count;
    }
};

// A slow shot to the side never crosses the gate: it is judged wrong when the coins rest and
// undone 0.8 s later to the coins and the view of before the shot; the move still counts.
TEST_F(UndoTest, AMissedShotIsUndoneToThePositionsAndTheViewBeforeIt) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    // A view of the player's own: panned a little first.
    pan(Vec2(10.f, 20.f));
    ASSERT_TRUE(playUntilReady());
    const std::vector<Vec2> before = coinPositions();
    const Vec2 viewBefore = access->gameLayer()->getPosition();
    const float zoomBefore = access->gameLayer()->getScale();

    LogCapture log;
    // The tutorial's shooter lies near the left wall, the gate below it to the right: straight
    // to the right, above the gate, is the side with room to roll.
    shoot(Shot{0, Vec2(1.f, 0.f), 0.4f});
    EXPECT_EQ(access->moves(), 1);
    ASSERT_EQ(access->coinsHistory().size(), 1u);
    ASSERT_EQ(access->gameHistory().size(), 1u);
    ASSERT_TRUE(playUntilDecided());
    EXPECT_FALSE(access->passed());
    EXPECT_FALSE(access->inputEnabled()) << "no touch from the verdict to the end of the undo";
    EXPECT_NE(access->gameLayer()->getPosition(), viewBefore)
        << "the camera followed the coin out of the centre";

    const int verdictFrame = frames.getFramesRun();
    ASSERT_TRUE(frames.runUntil([this] { return access->undoing(); }, 120));
    EXPECT_NEAR(frames.getFramesRun() - verdictFrame, 0.8 * kFramesPerSecond, 1.0);
    ASSERT_TRUE(playUntilReady());

    expectCoinsAt(before);
    EXPECT_NEAR(access->gameLayer()->getPosition().x, viewBefore.x, kPointTolerance);
    EXPECT_NEAR(access->gameLayer()->getPosition().y, viewBefore.y, kPointTolerance);
    EXPECT_FLOAT_EQ(access->gameLayer()->getScale(), zoomBefore);
    EXPECT_EQ(access->moves(), 1);
    EXPECT_FALSE(access->passed());
    EXPECT_TRUE(access->coinsHistory().empty());
    EXPECT_TRUE(access->gameHistory().empty());
    EXPECT_EQ(undoAnimations(log), 1);
    EXPECT_EQ(scene->getChildByTag(GameScene::kUndoFlashTag), nullptr) << "the flash is gone";
    EXPECT_TRUE(access->coins()[0]->getPhysicsBody()->getShapes().size() > 0) << "bodies rebuilt";
}

// The first Math level has a pit below its lower gate coin: a coin rolled into it dies, input
// stops, and 1.3 s later the shot is undone, the coin alive again where it lay. One undo only,
// although the shot also ends as a miss.
TEST_F(UndoTest, ACoinThatFallsOffIsUndoneAfterOnePointThreeSeconds) {
    ASSERT_NE(openReady("Math", 0), nullptr);
    const std::vector<Vec2> before = coinPositions();
    const Vec2 pit = access->gameLayer()->convertToWorldSpace(Vec2(70.f, 160.f));
    // The lower gate coin has a clear way down to the pit.
    const int lower = 2;
    const Vec2 towardsPit = pit - screenCentre(access->coins()[lower]);
    LogCapture log;
    shoot(Shot{lower, towardsPit, 0.5f});

    ASSERT_TRUE(frames.runUntil([this] { return access->fellOff(); }, 120))
        << "the coin never reached the pit";
    const int killFrame = frames.getFramesRun();
    EXPECT_TRUE(access->coins()[lower]->isKilled());
    EXPECT_FALSE(access->inputEnabled());
    EXPECT_EQ(plays(kSoundPoof), 1);
    EXPECT_EQ(access->coins()[lower]->getLocalZOrder(), access->track()->getLocalZOrder() - 1);

    ASSERT_TRUE(frames.runUntil([this] { return access->undoing(); }, 200));
    EXPECT_NEAR(frames.getFramesRun() - killFrame, 1.3 * kFramesPerSecond, 1.0);
    ASSERT_TRUE(playUntilReady());
    frames.step(120);

    EXPECT_FALSE(access->coins()[lower]->isKilled());
    EXPECT_EQ(access->coins()[lower]->getOpacity(), 255);
    expectCoinsAt(before);
    EXPECT_EQ(access->moves(), 1);
    EXPECT_TRUE(access->fellOff()) << "kept for the level's achievements";
    EXPECT_TRUE(access->inputEnabled());
    EXPECT_EQ(undoAnimations(log), 1);
}

TEST_F(UndoTest, NothingIsUndoneOnceTheLevelIsWon) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    shoot(plannedShot());
    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, kShotFrames));
    // The coins settle while the score overlay counts (it leaves the level after about 4 s).
    frames.step(90);
    const std::vector<Vec2> settled = coinPositions();
    ASSERT_EQ(access->coinsHistory().size(), 1u);

    scene->undo();
    frames.step(60);
    EXPECT_FALSE(access->undoing());
    EXPECT_EQ(scene->getChildByTag(GameScene::kUndoFlashTag), nullptr);
    expectCoinsAt(settled);
    EXPECT_EQ(access->coinsHistory().size(), 1u);
    EXPECT_FALSE(access->inputEnabled());
}

// A second request while the flash runs is dropped: one restore, one record popped.
TEST_F(UndoTest, AnUndoWhileAnotherRunsDoesNothing) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    const std::vector<Vec2> start = coinPositions();
    // A right shot that stops short of the button stands: its record stays.
    shoot(Shot{0, directionToButton(0), 0.35f});
    ASSERT_TRUE(playUntilDecided());
    ASSERT_TRUE(access->passed());
    ASSERT_TRUE(playUntilReady());
    // A miss on top of it: two records.
    shoot(Shot{1, Vec2(-1.f, 0.f), 0.15f});
    ASSERT_EQ(access->coinsHistory().size(), 2u);
    const CoinsPosition& record = access->coinsHistory().back();
    const std::vector<Vec2> afterFirst = {record.coin1, record.coin2, record.coin3};
    ASSERT_TRUE(playUntilDecided());
    ASSERT_FALSE(access->passed());

    LogCapture log;
    ASSERT_TRUE(frames.runUntil([this] { return access->undoing(); }, 120));
    scene->undo();
    frames.step(5);
    scene->undo();
    ASSERT_TRUE(playUntilReady());
    frames.step(60);
    EXPECT_EQ(undoAnimations(log), 1);
    EXPECT_EQ(access->coinsHistory().size(), 1u);
    expectCoinsAt(afterFirst);
    EXPECT_NE(afterFirst[0], start[0]);
    EXPECT_EQ(access->moves(), 2);
}

// A coin struck the button hard before any pass, then the shot is undone before its verdict
// (as a paid retry does): the hit is void, so a later right shot that never reaches the button
// does not win.
TEST_F(UndoTest, AnUndoClearsAPendingButtonHit) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    // The second coin, straight at the button, does not pass between the other two.
    shoot(Shot{1, directionToButton(1), 1.f});
    ASSERT_TRUE(frames.runUntil([this] { return access->buttonHitPending(); }, 120))
        << "the button was not hit";
    ASSERT_FALSE(access->passed());
    scene->undo();
    EXPECT_FALSE(access->buttonHitPending());
    ASSERT_TRUE(playUntilReady());
    EXPECT_EQ(access->moves(), 1);

    shoot(Shot{0, directionToButton(0), 0.35f});
    ASSERT_TRUE(playUntilDecided());
    EXPECT_TRUE(access->passed());
    frames.step(30);
    EXPECT_FALSE(access->finished());
    EXPECT_EQ(overlay<ScoreLayer>(GameScene::kZOverlay), nullptr);
}

// A wrong verdict drops a hard hit made before the pass.
TEST_F(UndoTest, AWrongShotDropsItsButtonHit) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    // Hard enough to press, too slow to bounce back through the gate of the other two.
    shoot(Shot{1, directionToButton(1), 0.45f});
    ASSERT_TRUE(frames.runUntil([this] { return access->buttonHitPending(); }, 120));
    ASSERT_TRUE(playUntilDecided());
    EXPECT_FALSE(access->passed());
    EXPECT_FALSE(access->buttonHitPending());
    EXPECT_FALSE(access->finished());
    ASSERT_TRUE(playUntilReady());
    EXPECT_EQ(access->moves(), 1);
}

TEST_F(UndoTest, APullAtOrBelowTheMinimumIsNoShot) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    const std::vector<Vec2> before = coinPositions();
    pullAndRelease(0, Vec2(0.f, -1.f), 10.f);
    frames.step(30);
    EXPECT_EQ(access->moves(), 0);
    EXPECT_EQ(plays(kSoundArrowRelease), 1);
    EXPECT_EQ(plays(kSoundCoinSlide), 0);
    EXPECT_TRUE(access->coinsHistory().empty());
    EXPECT_TRUE(access->ready());
    expectCoinsAt(before);
}

// The tutorial's RETRY after a right shot: while its flash runs the level is not ready and no
// touch selects, aims, shoots or pinches, so the retry restores the start and nothing else
// moves. Afterwards the level is ready and a pinch keeps every coin's shapes.
TEST_F(UndoTest, NoTouchActsWhileARetryRuns) {
    ASSERT_NE(openReady("tutorial", 0, GameModeTutorial), nullptr);
    const std::vector<Vec2> start = coinPositions();
    shoot(Shot{0, directionToButton(0), 0.35f});
    ASSERT_TRUE(playUntilDecided());
    ASSERT_TRUE(access->passed());
    ASSERT_TRUE(playUntilReady());

    scene->didClickRetryTutorial();
    ASSERT_TRUE(access->undoing());
    EXPECT_FALSE(access->ready()) << "an undo runs";
    // A quick shot of the second coin during the flash.
    const Vec2 coin = screenCentre(access->coins()[1]);
    pullAndRelease(1, Vec2(0.f, -1.f), 120.f);
    EXPECT_EQ(access->shotCoin(), nullptr);
    EXPECT_EQ(access->moves(), 1);
    // And a pinch.
    input.touchBegin(1, InputInjector::framePixelFor(coin + Vec2(0.f, 200.f)));
    input.touchBegin(2, InputInjector::framePixelFor(coin + Vec2(120.f, 200.f)));
    frames.step(1);
    EXPECT_FALSE(access->pinching());
    input.touchEnd(1, InputInjector::framePixelFor(coin + Vec2(0.f, 200.f)));
    input.touchEnd(2, InputInjector::framePixelFor(coin + Vec2(120.f, 200.f)));
    ASSERT_TRUE(playUntilReady());

    expectCoinsAt(start);
    EXPECT_EQ(access->moves(), 1);
    EXPECT_TRUE(access->coinsHistory().empty());
    frames.step(60);
    expectCoinsAt(start);

    // Ready again: a pinch now works and leaves the resting coins their shapes once it ends.
    input.touchBegin(1, InputInjector::framePixelFor(coin + Vec2(0.f, 200.f)));
    input.touchBegin(2, InputInjector::framePixelFor(coin + Vec2(120.f, 200.f)));
    frames.step(1);
    EXPECT_TRUE(access->pinching());
    input.touchEnd(1, InputInjector::framePixelFor(coin + Vec2(0.f, 200.f)));
    input.touchEnd(2, InputInjector::framePixelFor(coin + Vec2(120.f, 200.f)));
    frames.step(1);
    for (Coin* c : access->coins()) EXPECT_FALSE(c->getPhysicsBody()->getShapes().empty());
}

}  // namespace
