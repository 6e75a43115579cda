#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Items/Coin.h"
#include "LevelTestSupport.h"
#include "engine/physics/PhysicsBody.h"

using namespace engine;
using namespace leveltest;

namespace {

/// Frames of the longest a shot may run (20 s) and a little over.
constexpr int kBoundFrames = 20 * 60 + 30;

/// A world of one level with two magnets either side of the track, a paint patch, a paint tube
/// and a star.
const char* const kMagnetLevel =
    R"({"worlds": [{"name": "Art", "description": "test", "levels": [{"name": "Colour Wheel",
    "path": "track_05", "par": 3, "hole": {"positionX": 0.5, "positionY": 0.7692},
    "items": {"slippery": [{"name": "paint", "number": 1, "positionX": 0.5, "positionY": 0.3606}],
    "static": [{"name": "paint_tube", "number": 1, "positionX": 0.7552, "positionY": 0.8654,
    "zOrderOffset": 0.0}], "attract": [{"name": "magnet", "number": 1, "positionX": 0.1719,
    "positionY": 0.5769}, {"name": "magnet", "number": 3, "positionX": 0.8281, "positionY": 0.4567}],
    "collect": [{"name": "star", "positionX": 0.5, "positionY": 0.649, "zOrderOffset": 0.0}]},
    "coins": [{"positionX": 0.5, "positionY": 0.1442}, {"positionX": 0.3438, "positionY": 0.3505},
    {"positionX": 0.6562, "positionY": 0.3505}]}]}]})";

class SettleTest : public LevelTest {
protected:
    bool anyCoinMoving() const {
        for (Coin* coin : access->coins())
            if (coin->isMoving()) return true;
        return false;
    }
};

// A coin pressed by a magnet against an obstacle keeps a measured speed above the rest limit
// (about 6.3 points a second) while it stays where it is, so the speed rule alone never decides
// the shot. Here coin 2 is held so, frame after frame, while a real shot of coin 0 runs: the shot
// is still decided once the coins have kept still for the window, and play goes on.
TEST_F(SettleTest, CoinsHeldInPlaceWithASpeedStillEndTheShot) {
    useLevelFile(kMagnetLevel);
    ASSERT_NE(openReady("Art", 0), nullptr);
    Coin* held = access->coins()[2];
    ASSERT_NE(held->getPhysicsBody(), nullptr);
    const Vec2 where = held->getPosition();
    pullAndRelease(0, Vec2(0.f, -1.f), 40.f);
    ASSERT_NE(access->shotCoin(), nullptr);
    const int released = frames.getFramesRun();

    bool movingAtVerdict = false;
    ASSERT_TRUE(frames.runUntil(
        [&] {
            held->setPosition(where);
            held->getPhysicsBody()->setVelocity(Vec2(6.3f, 0.f));
            if (!access->shotCoin()) return true;
            movingAtVerdict = anyCoinMoving();
            return false;
        },
        kBoundFrames))
        << "the shot was never decided";
    EXPECT_TRUE(movingAtVerdict) << "the held coin still had its speed up to the verdict";
    EXPECT_LT(frames.getFramesRun() - released, 8 * 60) << "decided soon after the coins kept still";

    // Input comes back and the next shot is taken.
    ASSERT_TRUE(playUntilReady(kBoundFrames)) << "input never came back";
    const int moves = access->moves();
    shoot(Shot{1, Vec2(0.f, 1.f), 0.5f});
    EXPECT_EQ(access->moves(), moves + 1);
    EXPECT_TRUE(playUntilDecided(kBoundFrames));
}

// A slow roll is decided by the coins' speed alone, on the first frame on which every coin rests:
// keeping still for a while never cuts an ordinary shot short.
TEST_F(SettleTest, ASlowRollIsDecidedWhenTheCoinsRest) {
    for (float pull : {0.2f, 0.35f, 1.f}) {
        SCOPED_TRACE(pull);
        restart();
        ASSERT_NE(openReady("tutorial", 0), nullptr);
        shoot(Shot{0, Vec2(-1.f, 0.f), pull});
        int firstRestFrame = -1;
        ASSERT_TRUE(frames.runUntil(
            [&] {
                if (firstRestFrame < 0 && !anyCoinMoving()) firstRestFrame = frames.getFramesRun();
                return !access->shotCoin();
            },
            kShotFrames));
        EXPECT_FALSE(anyCoinMoving());
        EXPECT_EQ(frames.getFramesRun(), firstRestFrame);
    }
}

}  // namespace
