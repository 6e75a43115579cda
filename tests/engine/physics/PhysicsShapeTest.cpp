/*
 * Checks the geometry and bookkeeping of physics shapes directly through the shape and body
 * classes, without building a scene or stepping a world. Factory calls either yield a shape, whose
 * area, mass and moment are compared with hand-computed values, or yield null and leave a log line
 * that a LogCapture picks up. Later tests attach such shapes to bodies and watch mass, ownership
 * and masks pass between the two. Objects made by the factories stay usable until the autorelease
 * pool is cleared, so that comes last in each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "engine/base/Log.h"
#include "engine/physics/PhysicsShapePolygon.h"

using namespace engine;
using namespace physics_test;

namespace {

struct PolygonCase {
    const char* name;
    std::vector<Vec2> points;
    bool valid;
    // Holds the plain geometric area, before density is applied; refused outlines carry 0, which
    // the test does not read.
    float area;  // expected when valid
};

void PrintTo(const PolygonCase& c, std::ostream* os) { *os << c.name; }

class PolygonInputTest : public ::testing::TestWithParam<PolygonCase> {
protected:
    // Runs after every table row, including one that returned early from the refused branch or a
    // failed ASSERT, so objects from one row do not linger into the next.
    void TearDown() override { AutoreleasePool::getInstance()->clear(); }
};

// Outlines come from the shape file: anything Chipmunk would assert on or silently turn into
// its hull is refused with a log line, in either winding the good ones are accepted.
TEST_P(PolygonInputTest, OnlyConvexFinitePolygonsBecomeShapes) {
    const PolygonCase& c = GetParam();
    // Must exist before the create call, because the refusal message is logged during creation.
    LogCapture capture;
    PhysicsShapePolygon* shape = PhysicsShapePolygon::create(c.points.data(), static_cast<int>(c.points.size()),
                                                             PhysicsMaterial(2.f, 0.5f, 0.5f));
    if (!c.valid) {
        EXPECT_EQ(shape, nullptr);
        EXPECT_TRUE(capture.contains("physics: polygon rejected")) << capture.text();
        return;
    }
    // Stops the row here on null, since the checks below dereference the shape.
    ASSERT_NE(shape, nullptr) << capture.text();
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_NEAR(shape->getArea(), c.area, c.area * 1e-5f);
    // The material's density is 2, so the 10 by 10 square weighs 200; the tolerance doubles along
    // with the value.
    EXPECT_NEAR(shape->getMass(), 2.f * c.area, c.area * 2e-5f);
    EXPECT_GT(shape->getMoment(), 0.f);
    // Equal counts show that no corner was dropped: StraightCornerKept must still have 5 points
    // although (5, 0) lies on a straight edge.
    EXPECT_EQ(shape->getPointsCount(), static_cast<int>(c.points.size()));
}

// Refused rows each break a different condition. Bowtie turns both ways, while Pentagram turns the
// same way at every corner but winds around twice, so comparing turn directions alone would let it
// through. AllOnOneLine encloses no area, and RepeatedPoint has an edge of zero length.
// MassTooLarge has an area of 1e20 * 1e20 = 1e40, beyond the float limit of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Physics, PolygonInputTest,
    ::testing::Values(
        PolygonCase{"CounterClockwiseSquare", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 100.f},
        PolygonCase{"ClockwiseSquare", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, 100.f},
        PolygonCase{"Triangle", {{0, 0}, {4, 0}, {0, 3}}, true, 6.f},
        PolygonCase{"StraightCornerKept", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 100.f},
        PolygonCase{"TwoPoints", {{0, 0}, {10, 0}}, false, 0.f},
        PolygonCase{"NoPoints", {}, false, 0.f},
        PolygonCase{"NotFinite", {{0, 0}, {NAN, 0}, {10, 10}}, false, 0.f},
        PolygonCase{"Infinite", {{0, 0}, {INFINITY, 0}, {10, 10}}, false, 0.f},
        PolygonCase{"Concave", {{0, 0}, {10, 0}, {5, 3}, {10, 10}, {0, 10}}, false, 0.f},
        PolygonCase{"Bowtie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false, 0.f},
        PolygonCase{"Pentagram", {{0, 10}, {6, -8}, {-9.5f, 3}, {9.5f, 3}, {-6, -8}}, false, 0.f},
        PolygonCase{"AllOnOneLine", {{0, 0}, {5, 0}, {10, 0}}, false, 0.f},
        PolygonCase{"RepeatedPoint", {{0, 0}, {10, 0}, {10, 0}, {0, 10}}, false, 0.f},
        // Finite points whose area or mass no longer fits a float: Chipmunk asserts on such a mass.
        PolygonCase{"MassTooLarge", {{0, 0}, {1e20f, 0}, {1e20f, 1e20f}, {0, 1e20f}}, false, 0.f}),
    [](const ::testing::TestParamInfo<PolygonCase>& info) { return std::string(info.param.name); });

TEST(PhysicsShapes, BadCirclesAndBoxesAreRefused) {
    LogCapture capture;
    EXPECT_EQ(PhysicsShapeCircle::create(0.f), nullptr);
    EXPECT_EQ(PhysicsShapeCircle::create(NAN), nullptr);
    EXPECT_EQ(PhysicsShapeBox::create(Size(0.f, 10.f)), nullptr);
    EXPECT_EQ(PhysicsShapeBox::create(Size(10.f, INFINITY)), nullptr);
    EXPECT_EQ(PhysicsShapeCircle::create(5.f, PhysicsMaterial(NAN, 0.f, 0.f)), nullptr);
    // The radius itself is finite, but squaring it gives 1e40, which overflows a float; the box
    // below fails the same way.
    EXPECT_EQ(PhysicsShapeCircle::create(1e20f), nullptr);
    EXPECT_EQ(PhysicsShapeBox::create(Size(1e20f, 1e20f)), nullptr);
    // Seven refused calls must give seven lines, so each refusal logs exactly once.
    EXPECT_EQ(capture.lines().size(), 7u);
    AutoreleasePool::getInstance()->clear();
}

TEST(PhysicsShapes, MassDataOfTheKinds) {
    auto* circle = PhysicsShapeCircle::create(10.f, PhysicsMaterial(1.f, 0.8f, 0.1f));
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(circle->getArea(), 100.f * static_cast<float>(M_PI), 1e-3f);
    // A solid disc about its centre has moment m * r * r / 2, here about 314.16 * 50 = 15708.
    EXPECT_NEAR(circle->getMoment(), circle->getMass() * 100.f / 2.f, 1e-1f);
    EXPECT_EQ(circle->getType(), PhysicsShape::Type::CIRCLE);

    // A box's moment is about the body's origin: an offset box is harder to turn.
    auto* centred = PhysicsShapeBox::create(Size(10.f, 20.f), PhysicsMaterial(2.f, 0.f, 0.f));
    auto* offset = PhysicsShapeBox::create(Size(10.f, 20.f), PhysicsMaterial(2.f, 0.f, 0.f), Vec2(30.f, 0.f));
    ASSERT_NE(centred, nullptr);
    ASSERT_NE(offset, nullptr);
    EXPECT_FLOAT_EQ(centred->getMass(), 400.f);
    // A solid box has moment m * (w * w + h * h) / 12, here 400 * 500 / 12, about 16666.7.
    EXPECT_NEAR(centred->getMoment(), 400.f * (100.f + 400.f) / 12.f, 1e-2f);
    // Shifting the box by 30 adds mass times distance squared, 400 * 900 = 360000, for a total of
    // about 376666.7.
    EXPECT_NEAR(offset->getMoment(), centred->getMoment() + 400.f * 900.f, 1.f);
    // Point 0 is the lower left corner with the offset included: 30 - 5 = 25 and 0 - 10 = -10.
    EXPECT_EQ(offset->getPoint(0), Vec2(25.f, -10.f));

    // Density 0 (sensor-like items) gives no mass at all.
    auto* massless = PhysicsShapeBox::create(Size(10.f, 10.f), PhysicsMaterial(0.f, 0.f, 1.f));
    EXPECT_EQ(massless->getMass(), 0.f);
    EXPECT_EQ(massless->getMoment(), 0.f);
    AutoreleasePool::getInstance()->clear();
}

TEST(PhysicsShapes, BodyMassFollowsItsShapesAndFallsBackToDefaults) {
    PhysicsBody* body = PhysicsBody::create();
    EXPECT_FLOAT_EQ(body->getMass(), PhysicsBody::MASS_DEFAULT);
    EXPECT_FLOAT_EQ(body->getMoment(), PhysicsBody::MOMENT_DEFAULT);

    PhysicsShape* a = body->addShape(PhysicsShapeBox::create(Size(10.f, 10.f), PhysicsMaterial(1.f, 0.f, 0.f)));
    PhysicsShape* b = body->addShape(PhysicsShapeBox::create(Size(10.f, 10.f), PhysicsMaterial(3.f, 0.f, 0.f)));
    // Each box covers 100, so densities 1 and 3 give 100 + 300.
    EXPECT_FLOAT_EQ(body->getMass(), 400.f);
    EXPECT_FLOAT_EQ(body->getMoment(), a->getMoment() + b->getMoment());
    body->removeShape(b);
    EXPECT_FLOAT_EQ(body->getMass(), 100.f);
    // Passing false detaches the shape but leaves the body's mass as it was, so 100 remains even
    // with no shapes left.
    body->removeShape(a, false);
    EXPECT_FLOAT_EQ(body->getMass(), 100.f);
    body->removeAllShapes();
    body->setMass(5.f);
    EXPECT_FLOAT_EQ(body->getMass(), 5.f);

    // A dynamic body whose shapes weigh nothing still simulates, with the defaults.
    PhysicsBody* light = PhysicsBody::create();
    light->addShape(PhysicsShapeCircle::create(5.f, PhysicsMaterial(0.f, 0.f, 0.f)));
    EXPECT_FLOAT_EQ(light->getMass(), PhysicsBody::MASS_DEFAULT);
    light->setRotationEnable(false);
    // Disabled rotation is expressed as an infinite moment, which no torque can turn.
    EXPECT_TRUE(std::isinf(light->getMoment()));

    // Shapes each light enough for a float but together too heavy: the body takes the largest
    // finite mass instead of handing Chipmunk an infinite one (which it asserts on).
    PhysicsBody* heavy = PhysicsBody::create();
    LogCapture capture;
    for (int i = 0; i < 2; ++i) {
        // Each box weighs 1.8e19 squared, about 3.24e38, just under the float limit; the second
        // brings the sum to about 6.48e38, which overflows.
        ASSERT_NE(heavy->addShape(PhysicsShapeBox::create(Size(1.8e19f, 1.8e19f), PhysicsMaterial(1.f, 0.f, 0.f))),
                  nullptr);
    }
    EXPECT_TRUE(std::isfinite(heavy->getMass()));
    EXPECT_TRUE(capture.contains("physics: the body's mass is too large"));
    heavy->removeAllShapes();
    // The capped mass must not stick: once the shapes are gone the body is back at its default.
    EXPECT_FLOAT_EQ(heavy->getMass(), PhysicsBody::MASS_DEFAULT);
    AutoreleasePool::getInstance()->clear();
}

TEST(PhysicsShapes, ShapeBelongsToOneBodyAtATime) {
    PhysicsBody* first = PhysicsBody::create();
    PhysicsBody* second = PhysicsBody::create();
    PhysicsShape* shape = PhysicsShapeCircle::create(5.f);
    EXPECT_EQ(first->addShape(shape), shape);
    // Adding a shape the body already owns hands back the same pointer without a second entry, so
    // its mass is not counted twice.
    EXPECT_EQ(first->addShape(shape), shape);  // again: no change
    EXPECT_EQ(first->getShapes().size(), 1u);
    LogCapture capture;
    EXPECT_EQ(second->addShape(shape), nullptr);
    EXPECT_TRUE(capture.contains("belongs to another body"));
    EXPECT_EQ(first->addShape(nullptr), nullptr);
    // Detaching clears the shape's owner, which is what lets the second body accept it afterwards.
    first->removeShape(shape);
    EXPECT_EQ(shape->getBody(), nullptr);
    EXPECT_EQ(second->addShape(shape), shape);
    EXPECT_EQ(shape->getBody(), second);
    AutoreleasePool::getInstance()->clear();
}

TEST(PhysicsShapes, BodyMaskSettersReachEveryShapeItHas) {
    PhysicsBody* body = PhysicsBody::create();
    // With no shapes attached the body reports defaults: -1 has every bit set, so it belongs to
    // all categories, while 0 requests no contact reports.
    EXPECT_EQ(body->getCategoryBitmask(), -1);
    EXPECT_EQ(body->getContactTestBitmask(), 0);
    PhysicsShape* a = body->addShape(PhysicsShapeCircle::create(5.f));
    PhysicsShape* b = body->addShape(PhysicsShapeCircle::create(6.f));
    EXPECT_EQ(a->getCollisionBitmask(), -1);
    body->setCategoryBitmask(kButton);
    body->setCollisionBitmask(kButtonMask);
    body->setContactTestBitmask(kAllBits);
    // Two shapes are checked so that a setter reaching only the first one would fail.
    for (PhysicsShape* shape : {a, b}) {
        EXPECT_EQ(shape->getCategoryBitmask(), kButton);
        EXPECT_EQ(shape->getCollisionBitmask(), kButtonMask);
        EXPECT_EQ(shape->getContactTestBitmask(), kAllBits);
    }
    EXPECT_EQ(body->getCategoryBitmask(), kButton);
    // Shapes added later keep their own masks until the body's setters run again.
    PhysicsShape* c = body->addShape(PhysicsShapeCircle::create(7.f));
    EXPECT_EQ(c->getCategoryBitmask(), -1);
    AutoreleasePool::getInstance()->clear();
}

}  // namespace
