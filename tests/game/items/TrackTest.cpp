/*
 * Covers how a track picks its picture scale, names and bodies, how the goal button works out its
 * centre, and how fast a coin rebounds from walls, erasers and the button. The track tests compare
 * body pointers and shape counts before and after rebuilds, moves and clearing. The bounce tests
 * reuse the same fixture, fire a coin along one axis and compare the speeds on either side of the
 * sub-step in which it turns back. Inputs that a track reads while it is created, such as the
 * stored folder and the parsed shape file, are set before the create call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Constants.h"
#include "Helpers/Physics/MyPhysicsBody.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "Items/Coin.h"
#include "Items/Eraser.h"
#include "Items/Hole.h"
#include "Items/Track.h"
#include "ItemsTestSupport.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using itemstest::PlayWorld;

namespace {

class TrackTest : public ::testing::Test {
protected:
    void SetUp() override { play = std::make_unique<PlayWorld>(); }
    void TearDown() override { play.reset(); }

    /// The tutorial track, placed as the level places it: its picture covers the play layer
    /// from (0, 0) to its content size.
    Track* placeTrack() {
        Track* track = Track::create("t1", "tutorial");
        EXPECT_NE(track, nullptr);
        if (!track) return nullptr;
        play->gameLayer->addChild(track, 4);
        // The position is the picture's middle, so half the size puts the lower left corner at (0,
        // 0): a track 384 wide sits at x = 192.
        track->setPosition(Vec2(track->getContentSize().width * 0.5f, track->getContentSize().height * 0.5f));
        return track;
    }

    std::unique_ptr<PlayWorld> play;
};

TEST_F(TrackTest, PictureScaleFollowsTheStoredResourceFolder) {
    const struct {
        const char* folder;
        float scale;
    } cases[] = {{"resources-ipadhd", 1.2941633f},
                 {"resources-ipad", 1.2987013f},
                 {"resources-iphonehd", 1.2195122f},
                 {"resources-iphone", 1.f},
                 {"", 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        UserDefault::getInstance()->setStringForKey(kUDResourcePath, c.folder);
        Track* track = Track::create("t1", "tutorial");
        ASSERT_NE(track, nullptr);
        Sprite* picture = track->getTrackSprite();
        EXPECT_FLOAT_EQ(picture->getScale(), c.scale);
        // The track reports the drawn size, not the picture's own: a picture 100 points wide at
        // scale 1.2195122 makes a track about 121.95 wide.
        EXPECT_FLOAT_EQ(track->getContentSize().width, picture->getContentSize().width * c.scale);
        EXPECT_FLOAT_EQ(track->getContentSize().height, picture->getContentSize().height * c.scale);
        EXPECT_EQ(picture->getPosition(), Vec2::ZERO);
        EXPECT_TRUE(track->isCascadeOpacityEnabled());
    }
}

TEST_F(TrackTest, WorldNameIsLowerCasedAndTheTrackNameKeptAsWritten) {
    Track* track = Track::create("t1", "TuToRiAl");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getWorld(), "tutorial");
    EXPECT_EQ(track->getTrackName(), "t1");
    EXPECT_TRUE(track->hasPhysics());

    LogCapture capture;
    // Only the world is lower-cased. "T1" goes into the picture path as written, finds no picture,
    // and create returns null instead of a track without one.
    EXPECT_EQ(Track::create("T1", "tutorial"), nullptr);
    EXPECT_EQ(Track::create("t1", "nowhere"), nullptr);
    EXPECT_TRUE(capture.contains("Track: no picture \"images/worlds/tutorial/tracks/T1/track.png\""));
}

TEST_F(TrackTest, RebuildsKeepTwoHoldersAtTheOriginEachWithItsBody) {
    Track* track = placeTrack();
    ASSERT_NE(track, nullptr);
    // Kept to show that rebuilding replaces the shapes inside the same two bodies. If shapes were
    // added without removing the old ones, four rebuilds would leave five times the first count.
    PhysicsBody* walls = track->getWallBody();
    PhysicsBody* zones = track->getKillBody();
    const size_t wallShapes = walls->getShapes().size();
    ASSERT_GT(wallShapes, 0u);

    for (float zoom : {0.5f, 0.8f, 1.2f, 1.f}) {
        play->setZoom(zoom);
        track->updatePhysics(zoom);
    }
    ASSERT_EQ(track->getChildrenCount(), 3u);  // the picture and two holders
    Node* wallHolder = track->getChildByTag(Track::kWallHolderTag);
    Node* killHolder = track->getChildByTag(Track::kKillHolderTag);
    ASSERT_TRUE(wallHolder && killHolder);
    EXPECT_EQ(wallHolder->getPhysicsBody(), walls);
    EXPECT_EQ(killHolder->getPhysicsBody(), zones);
    EXPECT_EQ(walls->getShapes().size(), wallShapes);
    EXPECT_EQ(wallHolder->getPosition(), Vec2::ZERO);
    EXPECT_EQ(killHolder->getPosition(), Vec2::ZERO);
    EXPECT_EQ(walls->getCategoryBitmask(), 2);
    EXPECT_EQ(zones->getCategoryBitmask(), 4);

    track->setPhysicsPosition(Vec2(5.f, -3.f));
    EXPECT_EQ(wallHolder->getPosition(), Vec2(5.f, -3.f));
    EXPECT_EQ(killHolder->getPosition(), Vec2(5.f, -3.f));
    // Setting even the unchanged position puts the holders back at the origin, so an offset from
    // setPhysicsPosition lasts only until the next setPosition.
    track->setPosition(track->getPosition());
    EXPECT_EQ(wallHolder->getPosition(), Vec2::ZERO);

    track->clearPhysics();
    EXPECT_TRUE(walls->getShapes().empty());
    EXPECT_FALSE(track->hasPhysics());
    // The world has to survive a step with the emptied bodies still attached; clearing removes
    // shapes, not bodies.
    play->subSteps(1);
    EXPECT_EQ(track->getWallBody(), walls);
}

// The shape file is swapped for one without the track's fall-off entry: the track then has no
// fall-off shapes and says so, and the missing entry is logged.
TEST_F(TrackTest, TrackWithoutFallOffEntryHasNoPhysics) {
    const std::string json = R"({"rigidBodies":[{"name":"tutorial_wall_t1","polygons":[
        [{"x":0,"y":0},{"x":0.1,"y":0},{"x":0.1,"y":1},{"x":0,"y":1}]]}]})";
    std::vector<unsigned char> bytes(json.begin(), json.end());
    // The parser is a shared instance, and the track looks its entries up during create, so the
    // swap has to come first.
    ASSERT_TRUE(PhysicsBodyParser::getInstance()->parse(bytes.data(), static_cast<long>(bytes.size())));
    LogCapture capture;
    Track* track = Track::create("t1", "tutorial");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->getWallBody()->getShapes().size(), 1u);
    ASSERT_NE(track->getKillBody(), nullptr);
    EXPECT_TRUE(track->getKillBody()->getShapes().empty());
    // One wall shape is not enough: hasPhysics needs shapes in both bodies.
    EXPECT_FALSE(track->hasPhysics());
    EXPECT_TRUE(capture.contains("no body \"tutorial_kill_t1\" in the shape file"));
}

TEST_F(TrackTest, GoalButtonIsCentredAlittleRightOfItsPosition) {
    Hole* hole = Hole::create("Math");
    ASSERT_NE(hole, nullptr);
    hole->setPosition(Vec2(200.f, 300.f));
    const Size size = hole->getContentSize();
    // The shift is a tenth of half the smaller side. For 100 × 80 that is 0.1 × 40 = 4; taking the
    // width instead would give 5.
    const float halfSmaller = std::min(size.width, size.height) * 0.5f;
    EXPECT_NEAR(hole->getCenterPosition().x, 200.f + 0.1f * halfSmaller, 1e-4f);
    EXPECT_FLOAT_EQ(hole->getCenterPosition().y, 300.f);
    EXPECT_TRUE(hole->isCascadeOpacityEnabled());

    // The worked example: 100 × 80 at (200, 300) is centred at (204, 300).
    hole->setContentSize(Size(100.f, 80.f));
    EXPECT_NEAR(hole->getCenterPosition().x, 204.f, 1e-4f);

    hole->clearPhysics();
    EXPECT_TRUE(hole->getBody()->getShapes().empty());
    // The real size goes back before the rebuild, so the new shape is not built for the 100 × 80
    // example.
    hole->setContentSize(size);
    hole->updatePhysics(0.5f);
    EXPECT_EQ(hole->getBody()->getShapes().size(), 1u);
    EXPECT_EQ(hole->getBody()->getCategoryBitmask(), 1298);
}

/// A coin sent at a flat face of a solid object comes back with the product of the two
/// restitutions (the coin's 0.8 times the object's), less one step of damping.
struct BounceCase {
    const char* name;
    float expectedRestitution;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from TrackTest.
class BounceTest : public TrackTest, public ::testing::WithParamInterface<BounceCase> {};

/// Sends `coin` with `velocity` and returns |speed along the axis after| / |speed before| at
/// the step where the motion along that axis turns back.
float measureBounce(PlayWorld& play, Coin* coin, const Vec2& velocity, bool alongX) {
    MyPhysicsBody* body = coin->getBody();
    body->setVelocity(velocity);
    float before = alongX ? velocity.x : velocity.y;
    for (int step = 0; step < 600; ++step) {
        play.subSteps(1);
        const float now = alongX ? body->getVelocity().x : body->getVelocity().y;
        // A negative product means the direction has flipped. Since `before` is renewed each
        // sub-step, damping on the way to the target drops out: -800 followed by 512 gives 0.64,
        // whatever the launch speed was.
        if (now * before < 0.f) return std::fabs(now / before);
        before = now;
    }
    return -1.f;
}

TEST_P(BounceTest, CoinBouncesWithTheMaterialOfWhatItHits) {
    const BounceCase& c = GetParam();
    Coin* coin = Coin::create("coin_pence");
    ASSERT_NE(coin, nullptr);
    play->gameLayer->addChild(coin);
    float ratio = -1.f;
    if (std::string(c.name) == "TrackWall") {
        Track* track = placeTrack();
        ASSERT_NE(track, nullptr);
        // Midway up the track, heading straight for the left wall.
        coin->setPosition(Vec2(track->getContentSize().width * 0.5f, track->getContentSize().height * 0.5f));
        // One sub-step lets the bodies follow their newly placed nodes before the coin gets its
        // velocity.
        play->subSteps(1);
        ratio = measureBounce(*play, coin, Vec2(-900.f, 0.f), true);
    } else if (std::string(c.name) == "Eraser") {
        Eraser* eraser = Eraser::create("eraser", 1);
        ASSERT_NE(eraser, nullptr);
        play->gameLayer->addChild(eraser);
        eraser->setPosition(Vec2(192.f, 150.f));
        coin->setPosition(Vec2(192.f, 300.f));
        play->subSteps(1);
        ratio = measureBounce(*play, coin, Vec2(0.f, -900.f), false);
    } else {
        // Every name other than the two above lands here, so a new kind of solid needs a branch of
        // its own.
        Hole* hole = Hole::create("Math");
        ASSERT_NE(hole, nullptr);
        play->gameLayer->addChild(hole);
        hole->setPosition(Vec2(192.f, 400.f));
        coin->setPosition(Vec2(192.f, 320.f));
        play->subSteps(1);
        ratio = measureBounce(*play, coin, Vec2(0.f, 900.f), false);
    }
    ASSERT_GT(ratio, 0.f) << "the coin never turned back";
    // The turning sub-step also applies the coin's linear damping of 6, so that one step is
    // divided out before the comparison.
    const float damping = 1.f - 6.f * itemstest::kSubStep;
    EXPECT_NEAR(ratio / damping, c.expectedRestitution, 0.03f);
}

// The expected ratios are 0.64, 0.88 and 0.8. The closest two differ by 0.08, so the tolerance of
// 0.03 cannot mistake one material for another. The names become part of the test names and must
// stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Solids, BounceTest,
                         ::testing::Values(BounceCase{"TrackWall", 0.8f * 0.8f}, BounceCase{"Eraser", 0.8f * 1.1f},
                                           BounceCase{"GoalButton", 0.8f * 1.f}),
                         [](const ::testing::TestParamInfo<BounceCase>& info) { return std::string(info.param.name); });

}  // namespace
