/*
 * Checks that play objects get collision shapes that line up with their drawn pictures, for two
 * resolution sets at two zooms. Each case builds a play world at its zoom, then adds objects
 * through a helper that rebuilds their shapes and steps the world once, so that bodies have caught
 * up before they are measured. Polygon outlines are compared with named entries of the shape file,
 * while the magnet's field and the star are checked as a box and a circle sized from the picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "Helpers/Physics/MyPhysicsBody.h"
#include "Items/Coin.h"
#include "Items/Eraser.h"
#include "Items/Hole.h"
#include "Items/Magnet.h"
#include "Items/Star.h"
#include "Items/Track.h"
#include "ItemsTestSupport.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShapeBox.h"
#include "engine/physics/PhysicsShapeCircle.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using itemstest::PlayWorld;

namespace {

struct BuildCase {
    itemstest::ResolutionSet set;
    float zoom;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BuildCase; without it a failing case would be listed as raw bytes.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.set.folder << " zoom " << c.zoom; }

/// Play objects built from the shipped shape file in the play layer at a zoom, as the level
/// scene rebuilds them after a zoom change.
class ShapeBuildTest : public ::testing::TestWithParam<BuildCase> {
protected:
    void SetUp() override {
        play = std::make_unique<PlayWorld>(GetParam().set);
        zoom = GetParam().zoom;
        play->setZoom(zoom);
    }
    void TearDown() override { play.reset(); }

    /// Adds `node` to the play layer at `position`, rebuilds its shapes at the zoom and lets the
    /// bodies follow their nodes.
    template <typename T>
    T* place(T* node, const Vec2& position) {
        // ASSERT_NE contains a plain return and does not compile in a function that returns a
        // value, so a failed create is recorded here and handed back as null for the caller to
        // check.
        EXPECT_NE(node, nullptr);
        if (!node) return nullptr;
        play->gameLayer->addChild(node);
        node->setPosition(position);
        node->updatePhysics(zoom);
        play->subSteps(1);
        return node;
    }

    std::unique_ptr<PlayWorld> play;
    float zoom = 1.f;
};

TEST_P(ShapeBuildTest, CoinOutlineIsTheSkinsPolygonAtTheDrawnSize) {
    Coin* coin = place(Coin::create("coin_pence"), Vec2(120.f, 200.f));
    ASSERT_NE(coin, nullptr);
    // The coin picture is 40 points in both sets; its outline is a 16-gon of radius 0.48 of it.
    EXPECT_NEAR(coin->getContentSize().width, 40.f, 0.5f);
    itemstest::expectShapesMatchFile(coin->getBody(), coin, "coin_pence");

    const Rect bounds = itemstest::worldBounds(coin->getBody());
    const float width = coin->getContentSize().width;
    // A radius of 0.48 gives a diameter of 0.96: a 40-point coin spans 38.4 at zoom 1 and 19.2 at
    // zoom 0.5. Both sides reach the full diameter only because the 16-gon has corners on both
    // axes.
    EXPECT_NEAR(bounds.size.width, 0.96f * width * zoom, 1e-2f);
    EXPECT_NEAR(bounds.size.height, 0.96f * width * zoom, 1e-2f);
    const Vec2 centre = coin->convertToWorldSpace(Vec2(width * 0.5f, coin->getContentSize().height * 0.5f));
    EXPECT_NEAR(bounds.getMidX(), centre.x, 1e-2f);
    EXPECT_NEAR(bounds.getMidY(), centre.y, 1e-2f);

    MyPhysicsBody* body = coin->getBody();
    EXPECT_TRUE(body->isDynamic());
    EXPECT_TRUE(body->isRotationEnabled());
    EXPECT_EQ(body->getCategoryBitmask(), 1);
    // 1407 is 1024 + 256 + 127, which includes the walls' category 2 and the fall-off zones' 4;
    // both of those list the coin's category 1 in return.
    EXPECT_EQ(body->getCollisionBitmask(), 1407);
    EXPECT_EQ(body->getContactTestBitmask(), -1);
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 6.f);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), 2.5f);
    const PhysicsShape* shape = body->getShapes().front();
    EXPECT_FLOAT_EQ(shape->getDensity(), 1.f);
    EXPECT_FLOAT_EQ(shape->getRestitution(), 0.8f);
    EXPECT_FLOAT_EQ(shape->getFriction(), 0.1f);
    // Mass follows the outline's area in world points.
    EXPECT_NEAR(body->getMass(), shape->getArea(), 1e-3f * shape->getArea());
}

TEST_P(ShapeBuildTest, TrackWallsAndFallOffZonesLineUpWithThePicture) {
    Track* track = Track::create("t1", "Tutorial");
    ASSERT_NE(track, nullptr);
    const Size size = track->getContentSize();
    place(track, Vec2(size.width * 0.5f, size.height * 0.5f));
    // Every track is 384 points across in both sets.
    EXPECT_NEAR(size.width, 384.f, 1.f);
    EXPECT_FLOAT_EQ(track->getTrackSprite()->getScale(), GetParam().set.trackScale);

    itemstest::expectShapesMatchFile(track->getWallBody(), track->getTrackSprite(), "tutorial_wall_t1", 5e-3f);
    itemstest::expectShapesMatchFile(track->getKillBody(), track->getTrackSprite(), "tutorial_kill_t1", 5e-3f);
    EXPECT_TRUE(track->hasPhysics());

    // The left wall's inner edge lies 0.083 of the width into the picture, at any zoom.
    const Rect walls = itemstest::worldBounds(track->getWallBody());
    const Vec2 pictureLeft = track->getTrackSprite()->convertToWorldSpace(Vec2::ZERO);
    // The smallest x belongs to the wall's outer edge, which lies outside the picture: 0.167 × 384
    // is about 64 points at zoom 1 and 32 at zoom 0.5. The tolerance shrinks with the zoom too.
    EXPECT_NEAR(walls.getMinX(), pictureLeft.x - 0.167f * size.width * zoom, 0.2f * zoom);

    for (auto [body, category] : {std::pair<PhysicsBody*, int>{track->getWallBody(), 2}, {track->getKillBody(), 4}}) {
        EXPECT_FALSE(body->isDynamic());
        EXPECT_EQ(body->getCategoryBitmask(), category);
        EXPECT_EQ(body->getCollisionBitmask(), 1);
        EXPECT_EQ(body->getContactTestBitmask(), -1);
        EXPECT_FLOAT_EQ(body->getShapes().front()->getRestitution(), 0.8f);
        EXPECT_FLOAT_EQ(body->getShapes().front()->getFriction(), 0.5f);
    }
}

TEST_P(ShapeBuildTest, ButtonAndItemOutlinesFollowTheirPictures) {
    Hole* hole = place(Hole::create("Math"), Vec2(200.f, 400.f));
    Eraser* eraser = place(Eraser::create("eraser", 1), Vec2(80.f, 300.f));
    Magnet* magnet = place(Magnet::create("magnet", 1), Vec2(250.f, 150.f));
    ASSERT_TRUE(hole && eraser && magnet);
    itemstest::expectShapesMatchFile(hole->getBody(), hole, "push_button");
    itemstest::expectShapesMatchFile(eraser->getBody(), eraser, "eraser_1");
    itemstest::expectShapesMatchFile(magnet->getBody(), magnet, "magnet_1");

    // 1298 is 1024 + 256 + 16 + 2, so it shares bits with the coin's collision mask 1407; the 1 in
    // 4133 (4096 + 32 + 4 + 1) accepts the coin in return.
    EXPECT_EQ(hole->getBody()->getCategoryBitmask(), 1298);
    EXPECT_EQ(hole->getBody()->getCollisionBitmask(), 4133);
    EXPECT_FALSE(hole->getBody()->isRotationEnabled());
    EXPECT_FLOAT_EQ(hole->getBody()->getShapes().front()->getRestitution(), 1.f);

    // The field is a box of the magnet's size at the zoom, centred on its field node.
    PhysicsBody* field = magnet->getFieldBody();
    ASSERT_EQ(field->getShapes().size(), 1u);
    const auto* box = dynamic_cast<const PhysicsShapeBox*>(field->getShapes().front());
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->getSize().width, magnet->getContentSize().width * zoom, 1e-3f);
    EXPECT_NEAR(box->getSize().height, magnet->getContentSize().height * zoom, 1e-3f);
    // Centred at 1.5 widths and one width wide, the field runs from 1 to 2 widths in the magnet's
    // own space, so it starts at the magnet's right edge.
    const Vec2 fieldCentre = magnet->convertToWorldSpace(
        Vec2(1.5f * magnet->getContentSize().width, 0.5f * magnet->getContentSize().height));
    EXPECT_NEAR(field->getPosition().x, fieldCentre.x, itemstest::kPointTolerance);
    EXPECT_NEAR(field->getPosition().y, fieldCentre.y, itemstest::kPointTolerance);

    Star* star = place(Star::create(500), Vec2(300.f, 300.f));
    ASSERT_NE(star, nullptr);
    const auto* circle = dynamic_cast<const PhysicsShapeCircle*>(star->getBody()->getShapes().front());
    ASSERT_NE(circle, nullptr);
    // The circle is sized from the picture's width alone: a star 30 points wide would get radius
    // 12 at zoom 1 and 6 at zoom 0.5.
    EXPECT_NEAR(circle->getRadius(), star->getContentSize().width * 0.4f * zoom, 1e-3f);
    const Vec2 starCentre = star->convertToWorldSpace(star->getAnchorPointInPoints());
    EXPECT_NEAR(star->getBody()->getPosition().x, starCentre.x, itemstest::kPointTolerance);
    EXPECT_NEAR(star->getBody()->getPosition().y, starCentre.y, itemstest::kPointTolerance);
}

// Zoom 0.5 exposes a scale that is left out or applied twice, which zoom 1 cannot show: the coin's
// 19.2 points would come out as 38.4 or 9.6.
INSTANTIATE_TEST_SUITE_P(Zooms, ShapeBuildTest,
                         ::testing::Values(BuildCase{itemstest::kIPhoneHD, 1.f}, BuildCase{itemstest::kIPhoneHD, 0.5f},
                                           BuildCase{itemstest::kIPadHD, 1.f}, BuildCase{itemstest::kIPadHD, 0.5f}));

}  // namespace
