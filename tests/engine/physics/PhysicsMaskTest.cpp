#include <gtest/gtest.h>

#include <string>

#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;

namespace {

/// One pair: shape A moves into shape B (when A is dynamic) or overlaps it (when neither is).
struct MaskCase {
    const char* name;
    int categoryA, collisionA, contactTestA;
    int categoryB, collisionB, contactTestB;
    bool dynamicB;
    bool collides;
    bool reported;
    bool dynamicA = true;
    int groupA = 0;
    int groupB = 0;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskTableTest : public PhysicsSceneTest, public ::testing::WithParamInterface<MaskCase> {};

// Collide when each shape's category meets the other's collision mask; report when each one's
// category meets the other's contact-test mask; two bodies that only follow their nodes never
// meet. The listener always answers true here, so the masks alone decide.
TEST_P(MaskTableTest, MasksDecideCollisionAndReport) {
    const MaskCase& c = GetParam();
    auto makeBody = [&](bool dynamic, int category, int collision, int contactTest, int group) {
        PhysicsBody* body = PhysicsBody::create();
        body->setDynamic(dynamic);
        body->addShape(PhysicsShapeCircle::create(16.f, PhysicsMaterial(1.f, 0.8f, 0.f)));
        body->setCategoryBitmask(category);
        body->setCollisionBitmask(collision);
        body->setContactTestBitmask(contactTest);
        body->setGroup(group);
        return body;
    };
    PhysicsBody* a = makeBody(c.dynamicA, c.categoryA, c.collisionA, c.contactTestA, c.groupA);
    PhysicsBody* b = makeBody(c.dynamicB, c.categoryB, c.collisionB, c.contactTestB, c.groupB);
    const float startA = c.dynamicA ? 0.f : 60.f;  // non-dynamic pairs start overlapped
    addNode(a, Vec2(startA, 100.f));
    addNode(b, Vec2(60.f, 100.f));
    a->setVelocity(Vec2(600.f, 0.f));

    stepFrames(30);  // A would travel 100 points: through B, or off it

    const bool bounced = c.dynamicA && a->getVelocity().x < 600.f - 1.f;
    EXPECT_EQ(bounced, c.collides);
    if (c.dynamicA && !c.collides) {
        EXPECT_NEAR(a->getPosition().x, 100.f, kPointTolerance);
    }
    EXPECT_EQ(log.begins > 0, c.reported);
    EXPECT_EQ(log.separates, log.begins);  // the shapes are apart again by the end
}

INSTANTIATE_TEST_SUITE_P(
    GameCategories, MaskTableTest,
    ::testing::Values(
        // The coin against every kind of play object: all collide and all are reported, so the
        // game's begin handler alone decides what passes through.
        MaskCase{"CoinCoin", kCoin, kCoinMask, kAllBits, kCoin, kCoinMask, kAllBits, true, true, true},
        MaskCase{"CoinWall", kCoin, kCoinMask, kAllBits, kWall, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinFallOff", kCoin, kCoinMask, kAllBits, kKill, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinBouncy", kCoin, kCoinMask, kAllBits, kBouncy, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinSticky", kCoin, kCoinMask, kAllBits, kSticky, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinSlippery", kCoin, kCoinMask, kAllBits, kSlippery, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinStatic", kCoin, kCoinMask, kAllBits, kStatic, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinMagnetField", kCoin, kCoinMask, kAllBits, kField, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinStar", kCoin, kCoinMask, kAllBits, kStar, kOtherMask, kAllBits, false, true, true},
        MaskCase{"CoinButton", kCoin, kCoinMask, kAllBits, kButton, kButtonMask, kAllBits, false, true, true},
        // Play objects that only follow their nodes never meet each other.
        MaskCase{"WallFallOff", kWall, kOtherMask, kAllBits, kKill, kOtherMask, kAllBits, false, false, false,
                 false},
        MaskCase{"ButtonFallOff", kButton, kButtonMask, kAllBits, kKill, kOtherMask, kAllBits, false, false, false,
                 false},
        MaskCase{"StarMagnetField", kStar, kOtherMask, kAllBits, kField, kOtherMask, kAllBits, false, false, false,
                 false}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Rule, MaskTableTest,
    ::testing::Values(
        // Moving shapes that masks keep apart are still reported when their contact-test masks agree.
        MaskCase{"ReportedWithoutCollision", kWall, kOtherMask, kAllBits, kKill, kOtherMask, kAllBits, true, false,
                 true},
        // Both directions must agree: the coin's category meets the other's mask, but 2048 misses 1407.
        MaskCase{"OneSidedCategoryDoesNotCollide", kCoin, kCoinMask, kAllBits, 2048, kOtherMask, kAllBits, false,
                 false, true},
        MaskCase{"OneSidedContactTestIsNotReported", kCoin, kCoinMask, kAllBits, kWall, kOtherMask, 0, false, true,
                 false},
        MaskCase{"ContactTestBitsMustMeetCategories", kCoin, kCoinMask, 2, kBouncy, kOtherMask, kAllBits, false,
                 true, false},
        MaskCase{"PositiveGroupCollidesWhateverTheMasks", kCoin, 0, kAllBits, kCoin, 0, kAllBits, true, true, true,
                 true, 3, 3},
        MaskCase{"NegativeGroupNeverCollides", kCoin, kCoinMask, kAllBits, kCoin, kCoinMask, kAllBits, true, false,
                 true, true, -3, -3},
        MaskCase{"DifferentGroupsUseTheMasks", kCoin, 0, kAllBits, kCoin, kCoinMask, kAllBits, true, false, true,
                 true, 3, 4}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

}  // namespace
