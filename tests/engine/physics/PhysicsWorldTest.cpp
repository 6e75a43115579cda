#include <chipmunk/chipmunk.h>
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "engine/base/Log.h"

using namespace engine;
using namespace physics_test;

namespace {

// The usage example: a coin shot at a wall bounces back, and the contact listener hears about it.
TEST_F(PhysicsSceneTest, CoinShotAtWallBouncesBackAndIsReported) {
    Placed coin = addCoin(Vec2(100.f, 100.f));
    addItem(kWall, kOtherMask, Vec2(200.f, 100.f), Size(20.f, 200.f));

    coin.body->applyImpulse(Vec2(600.f, 0.f) * coin.body->getMass());
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, 600.f);
    stepFrames(60);

    EXPECT_LT(coin.body->getVelocity().x, 0.f);
    EXPECT_LT(coin.node->getPositionX(), 200.f - 10.f - 16.f + 1.f);
    EXPECT_EQ(log.begins, 1);
    EXPECT_GT(log.postSolves, 0);
}

struct DampingCase {
    const char* name;
    float linearDamping;
    float angularDamping;
    float dt;
    int steps;
};

void PrintTo(const DampingCase& c, std::ostream* os) { *os << c.name; }

class DampingTest : public PhysicsSceneTest, public ::testing::WithParamInterface<DampingCase> {};

// A coin sliding on the frictionless, gravity-free track loses speed exactly by the damping rule:
// velocity × clamp(1 − dt × damping, 0, 1) after every step, and travels with the undamped
// velocity of each step.
TEST_P(DampingTest, SlidingCoinSlowsExactlyByTheRule) {
    const DampingCase& c = GetParam();
    const Vec2 start(50.f, 200.f);
    Placed coin = addCoin(start, Vec2(900.f, -300.f));
    coin.body->setLinearDamping(c.linearDamping);
    coin.body->setAngularDamping(c.angularDamping);
    coin.body->setAngularVelocity(3.f);

    const double linear = std::min(1.0, std::max(0.0, 1.0 - static_cast<double>(c.dt) * c.linearDamping));
    const double angular = std::min(1.0, std::max(0.0, 1.0 - static_cast<double>(c.dt) * c.angularDamping));
    double vx = 900.0, vy = -300.0, w = 3.0, x = start.x, y = start.y;
    for (int i = 0; i < c.steps; ++i) {
        world->step(c.dt);
        x += vx * c.dt;
        y += vy * c.dt;
        vx *= linear;
        vy *= linear;
        w *= angular;
    }
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, static_cast<float>(vx));
    EXPECT_FLOAT_EQ(coin.body->getVelocity().y, static_cast<float>(vy));
    EXPECT_FLOAT_EQ(coin.body->getAngularVelocity(), static_cast<float>(w));
    EXPECT_NEAR(coin.body->getPosition().x, x, kPointTolerance);
    EXPECT_NEAR(coin.body->getPosition().y, y, kPointTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, DampingTest,
    ::testing::Values(DampingCase{"CoinDampingOverOneSecond", 6.f, 2.5f, kSubStep, 180},
                      DampingCase{"ItemDampingAtFrameSteps", 2.8f, 2.5f, 1.f / 60.f, 40},
                      DampingCase{"NoDampingKeepsSpeed", 0.f, 0.f, kSubStep, 30},
                      DampingCase{"FactorBelowZeroStopsAtOnce", 200.f, 100.f, 1.f / 60.f, 3},
                      DampingCase{"NegativeDampingNeverSpeedsUp", -5.f, -5.f, kSubStep, 10}),
    [](const ::testing::TestParamInfo<DampingCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsSceneTest, DampingLeavesBodiesThatFollowTheirNodeAlone) {
    Placed item = addItem(kWall, kOtherMask, Vec2(100.f, 100.f));
    item.body->setLinearDamping(6.f);
    item.body->setVelocity(Vec2(100.f, 0.f));  // ignored: the item follows its node
    stepFrames(3);
    EXPECT_EQ(item.body->getVelocity(), Vec2::ZERO);
    EXPECT_NEAR(item.body->getPosition().x, 100.f, kPointTolerance);
}

// A force set once before the frame acts on all three sub-steps (Chipmunk alone would clear it
// after the first), and stays until it is reset.
TEST_F(PhysicsSceneTest, ForceSetOnceActsOverEverySubStepUntilReset) {
    Placed coin = addCoin(Vec2(100.f, 100.f));
    const float acceleration = 300.f;
    coin.body->applyForce(Vec2(acceleration * coin.body->getMass(), 0.f));

    stepFrames(3);
    EXPECT_NEAR(coin.body->getVelocity().x, acceleration * 3.f * kSubStep, 1e-4);
    stepFrames(3);
    EXPECT_NEAR(coin.body->getVelocity().x, acceleration * 6.f * kSubStep, 1e-4);

    coin.body->resetForces();
    EXPECT_EQ(coin.body->getForce(), Vec2::ZERO);
    const float before = coin.body->getVelocity().x;
    stepFrames(3);
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, before);
}

// Two opposite forces at opposite points: no force is left, only their torque, which must act
// over every sub-step as a force does (and go with a reset).
TEST_F(PhysicsSceneTest, ATorqueWithoutForceActsOverEverySubStepUntilReset) {
    Placed coin = addCoin(Vec2(100.f, 100.f));
    const float push = 1000.f;
    coin.body->applyForce(Vec2(0.f, push), Vec2(10.f, 0.f));
    coin.body->applyForce(Vec2(0.f, -push), Vec2(-10.f, 0.f));
    ASSERT_EQ(coin.body->getForce(), Vec2::ZERO);
    const float spin = 2.f * 10.f * push / coin.body->getMoment();  // per second

    stepFrames(3);
    EXPECT_NEAR(std::fabs(coin.body->getAngularVelocity()), spin * 3.f * kSubStep, 1e-3);
    stepFrames(3);
    EXPECT_NEAR(std::fabs(coin.body->getAngularVelocity()), spin * 6.f * kSubStep, 1e-3);
    EXPECT_NEAR(coin.body->getVelocity().length(), 0.f, 1e-4);

    coin.body->resetForces();
    const float before = coin.body->getAngularVelocity();
    stepFrames(3);
    EXPECT_FLOAT_EQ(coin.body->getAngularVelocity(), before);
}

TEST_F(PhysicsSceneTest, ImpulseChangesVelocityByImpulseOverMass) {
    Placed coin = addCoin(Vec2(100.f, 100.f), Vec2(10.f, 0.f));
    const float mass = coin.body->getMass();
    EXPECT_NEAR(mass, static_cast<float>(M_PI) * 16.f * 16.f, 0.01f);
    coin.body->applyImpulse(Vec2(0.f, 3750.f * mass));
    EXPECT_NEAR(coin.body->getVelocity().x, 10.f, 1e-3f);
    EXPECT_NEAR(coin.body->getVelocity().y, 3750.f, 1e-2f);
}

// The zoom rebuild: every shape is replaced by one at the new scale. The body keeps moving as
// before; only its mass follows the new area.
TEST_F(PhysicsSceneTest, ShapesRebuiltAtNewScaleKeepVelocityAndPosition) {
    Placed coin = addCoin(Vec2(100.f, 100.f), Vec2(120.f, 45.f));
    coin.body->setAngularVelocity(1.5f);
    stepFrames(3);
    const Vec2 velocity = coin.body->getVelocity();
    const Vec2 position = coin.body->getPosition();
    const float angular = coin.body->getAngularVelocity();
    const float mass = coin.body->getMass();

    coin.body->removeAllShapes();
    EXPECT_TRUE(coin.body->getShapes().empty());
    EXPECT_FLOAT_EQ(coin.body->getMass(), PhysicsBody::MASS_DEFAULT);
    coin.body->addShape(PhysicsShapeCircle::create(16.f * 1.2f, PhysicsMaterial(1.f, 0.8f, 0.f)));
    coin.body->setCategoryBitmask(kCoin);
    coin.body->setCollisionBitmask(kCoinMask);
    coin.body->setContactTestBitmask(kAllBits);

    EXPECT_EQ(coin.body->getVelocity(), velocity);
    EXPECT_EQ(coin.body->getPosition(), position);
    EXPECT_FLOAT_EQ(coin.body->getAngularVelocity(), angular);
    EXPECT_NEAR(coin.body->getMass(), mass * 1.44f, mass * 1e-5f);

    world->step(kSubStep);
    EXPECT_NEAR(coin.body->getPosition().x, position.x + velocity.x * kSubStep, kPointTolerance);
    EXPECT_NEAR(coin.body->getPosition().y, position.y + velocity.y * kSubStep, kPointTolerance);
    ASSERT_EQ(coin.body->getShapes().size(), 1u);
    EXPECT_TRUE(cpSpaceContainsShape(world->getCPSpace(), coin.body->getShapes()[0]->getCPShape()));
}

TEST_F(PhysicsSceneTest, RebuiltShapesCollideAtTheirNewSize) {
    Placed coin = addCoin(Vec2(100.f, 100.f));
    addItem(kWall, kOtherMask, Vec2(150.f, 100.f), Size(20.f, 200.f));
    stepFrames(3);
    EXPECT_EQ(log.begins, 0);  // radius 16 ends at 116, the wall starts at 140

    coin.body->removeAllShapes();
    PhysicsShape* big = coin.body->addShape(PhysicsShapeCircle::create(48.f, PhysicsMaterial(1.f, 0.8f, 0.f)));
    big->setCategoryBitmask(kCoin);
    big->setCollisionBitmask(kCoinMask);
    big->setContactTestBitmask(kAllBits);
    stepFrames(1);
    EXPECT_EQ(log.begins, 1);
}

struct BeginAnswerCase {
    const char* name;
    bool answer;
    bool passesThrough;
};

void PrintTo(const BeginAnswerCase& c, std::ostream* os) { *os << c.name; }

class BeginAnswerTest : public PhysicsSceneTest, public ::testing::WithParamInterface<BeginAnswerCase> {};

// Begin decides: false lets the coin pass a sensor-like item untouched (no pre/post-solve while
// they overlap, no second begin), and the pair still gets exactly one separate.
TEST_P(BeginAnswerTest, BeginAnswerDecidesAndSeparateBalancesIt) {
    const BeginAnswerCase& c = GetParam();
    Placed coin = addCoin(Vec2(0.f, 100.f), Vec2(600.f, 0.f));
    addItem(kSticky, kOtherMask, Vec2(100.f, 100.f));
    onBegin = [&](PhysicsContact&) { return c.answer; };

    stepFrames(90);  // 300 points: the coin has left the item (it spans 64..136) if it passed

    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.separates, 1);
    if (c.passesThrough) {
        EXPECT_FLOAT_EQ(coin.body->getVelocity().x, 600.f);
        EXPECT_NEAR(coin.body->getPosition().x, 300.f, kPointTolerance);
        EXPECT_EQ(log.preSolves, 0);
        EXPECT_EQ(log.postSolves, 0);
    } else {
        EXPECT_LT(coin.body->getVelocity().x, 0.f);
        EXPECT_GT(log.preSolves, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, BeginAnswerTest,
                         ::testing::Values(BeginAnswerCase{"FalsePassesThrough", false, true},
                                           BeginAnswerCase{"TrueCollides", true, false}),
                         [](const ::testing::TestParamInfo<BeginAnswerCase>& info) {
                             return std::string(info.param.name);
                         });

// Every listener hears the begin; one refusal is enough to let the pair pass. A listener whose
// node has left the scene hears nothing.
TEST_F(PhysicsSceneTest, PairCollidesOnlyWhenEveryListenerAgrees) {
    Placed coin = addCoin(Vec2(0.f, 100.f), Vec2(600.f, 0.f));
    addItem(kBouncy, kOtherMask, Vec2(100.f, 100.f));
    int refusals = 0;
    auto* refusing = EventListenerPhysicsContact::create();
    refusing->onContactBegin = [&](PhysicsContact&) {
        ++refusals;
        return false;
    };
    Node* handler = Node::create();
    scene->addChild(handler);
    world->getEventDispatcher()->addEventListenerWithSceneGraphPriority(refusing, handler);
    int silentCalls = 0;
    auto* silent = EventListenerPhysicsContact::create();
    silent->onContactBegin = [&](PhysicsContact&) {
        ++silentCalls;
        return true;
    };
    Node* gone = Node::create();
    gone->retain();
    world->getEventDispatcher()->addEventListenerWithSceneGraphPriority(silent, gone);

    stepFrames(90);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(silentCalls, 0);
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, 600.f);
    world->getEventDispatcher()->removeEventListener(silent);
    gone->release();
}

// A star collected inside begin: its body is taken out of the world inside the callback (asked
// twice, as two rules might), which Chipmunk forbids during a step. It is gone after the step,
// and its separate has fired within that same step.
TEST_F(PhysicsSceneTest, BodyRemovedInsideBeginIsGoneAfterTheStepWithItsSeparate) {
    Placed coin = addCoin(Vec2(0.f, 100.f), Vec2(600.f, 0.f));
    Placed star = addItem(kStar, kOtherMask, Vec2(40.f, 100.f));
    bool lockedDuringRemoval = false;
    onBegin = [&](PhysicsContact& contact) {
        PhysicsShape* starShape = shapeOfCategory(contact, kStar);
        if (!starShape) return true;
        lockedDuringRemoval = world->isLocked();
        starShape->getBody()->removeFromWorld();
        world->removeBody(starShape->getBody());
        return false;
    };
    int separatesSeenByStar = 0;
    onSeparate = [&](PhysicsContact& contact) {
        PhysicsShape* starShape = shapeOfCategory(contact, kStar);
        if (starShape) {
            ++separatesSeenByStar;
            EXPECT_EQ(starShape->getBody(), star.body);  // shapes still lead to their body
            EXPECT_EQ(starShape->getBody()->getNode(), star.node);
        }
    };

    int steps = 0;
    while (log.begins == 0 && steps < 30) {
        world->step(kSubStep);
        ++steps;
    }
    ASSERT_EQ(log.begins, 1);
    EXPECT_TRUE(lockedDuringRemoval);
    EXPECT_EQ(separatesSeenByStar, 1);
    EXPECT_EQ(star.body->getWorld(), nullptr);
    EXPECT_EQ(cpBodyGetSpace(star.body->getCPBody()), nullptr);
    for (PhysicsBody* body : world->getAllBodies()) EXPECT_NE(body, star.body);
    EXPECT_EQ(star.node->getPhysicsBody(), star.body);  // the node keeps it

    stepFrames(30);
    EXPECT_EQ(log.begins, 1);
    EXPECT_EQ(log.separates, 1);
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, 600.f);
}

// A shape rebuild asked for inside begin waits until after the step; the old shape's contact is
// closed by a separate, and the new shape takes part from the next step on.
TEST_F(PhysicsSceneTest, ShapeRebuildInsideCallbackIsAppliedAfterTheStep) {
    addCoin(Vec2(0.f, 100.f), Vec2(600.f, 0.f));
    Placed item = addItem(kSlippery, kOtherMask, Vec2(40.f, 100.f));
    PhysicsShape* oldShape = item.body->getShapes()[0];
    oldShape->retain();
    bool rebuilt = false;
    onBegin = [&](PhysicsContact&) {
        if (!rebuilt) {
            rebuilt = true;
            item.body->removeAllShapes();
            PhysicsShape* shape = item.body->addShape(PhysicsShapeBox::create(Size(400.f, 400.f)));
            shape->setCategoryBitmask(kSlippery);
            shape->setCollisionBitmask(kOtherMask);
            shape->setContactTestBitmask(kAllBits);
            EXPECT_FALSE(cpSpaceContainsShape(world->getCPSpace(), shape->getCPShape()));
        }
        return false;
    };
    while (!rebuilt) world->step(kSubStep);

    EXPECT_FALSE(cpSpaceContainsShape(world->getCPSpace(), oldShape->getCPShape()));
    EXPECT_EQ(oldShape->getBody(), nullptr);
    EXPECT_EQ(log.separates, 1);
    world->step(kSubStep);
    EXPECT_EQ(log.begins, 2);  // the new, larger shape
    EXPECT_EQ(log.open(), 1);
    oldShape->release();
}

// Removal outside a step balances begins too: taking out a touching shape, a touching body,
// disabling a body, or its node leaving the scene each raise one separate.
TEST_F(PhysicsSceneTest, EveryWayOfLeavingTheWorldRaisesSeparate) {
    Placed coin = addCoin(Vec2(100.f, 100.f));
    Placed a = addItem(kSticky, kOtherMask, Vec2(100.f, 100.f));
    Placed b = addItem(kSlippery, kOtherMask, Vec2(100.f, 100.f));
    Placed c = addItem(kField, kOtherMask, Vec2(100.f, 100.f));
    Placed d = addItem(kStar, kOtherMask, Vec2(100.f, 100.f));
    onBegin = [](PhysicsContact&) { return false; };
    world->step(kSubStep);
    ASSERT_EQ(log.begins, 4);

    a.body->removeAllShapes();
    EXPECT_EQ(log.separates, 1);
    world->removeBody(b.body);
    EXPECT_EQ(log.separates, 2);
    c.body->setEnabled(false);
    EXPECT_EQ(log.separates, 3);
    d.node->removeFromParent();
    EXPECT_EQ(log.separates, 4);
    EXPECT_EQ(d.body->getWorld(), nullptr);

    c.body->setEnabled(true);
    world->step(kSubStep);
    EXPECT_EQ(log.begins, 5);  // the re-enabled field meets the coin again
    (void)coin;
}

// A scene destroyed while its world still has touching pairs frees everything without calling
// back into the dying scene.
TEST_F(PhysicsSceneTest, WorldDestroyedWithOpenContactsRaisesNothing) {
    addCoin(Vec2(100.f, 100.f));
    addItem(kSticky, kOtherMask, Vec2(100.f, 100.f));
    onBegin = [](PhysicsContact&) { return false; };
    world->step(kSubStep);
    ASSERT_EQ(log.begins, 1);
    scene->release();
    scene = nullptr;
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(log.separates, 0);
}

TEST_F(PhysicsSceneTest, StepIsRefusedInsideACallbackAndForBadTimeSteps) {
    addCoin(Vec2(100.f, 100.f));
    addItem(kSticky, kOtherMask, Vec2(100.f, 100.f));
    LogCapture capture;
    onBegin = [&](PhysicsContact&) {
        world->step(kSubStep);
        return false;
    };
    world->step(kSubStep);
    EXPECT_EQ(log.begins, 1);
    EXPECT_TRUE(capture.contains("physics: step ignored"));

    capture.clear();
    world->step(-1.f);
    world->step(NAN);
    EXPECT_EQ(capture.lines().size(), 2u);
}

TEST_F(PhysicsSceneTest, AutoStepRunsWithTheDirectorOnlyWhenOn) {
    Director* director = Director::getInstance();
    scene->onExit();
    director->runWithScene(scene);
    Placed coin = addCoin(Vec2(100.f, 100.f), Vec2(60.f, 0.f));

    world->setAutoStep(true);
    director->mainLoop(0.5f);
    EXPECT_NEAR(coin.body->getPosition().x, 130.f, kPointTolerance);
    world->setAutoStep(false);
    director->mainLoop(0.5f);
    EXPECT_NEAR(coin.body->getPosition().x, 130.f, kPointTolerance);
}

TEST_F(PhysicsSceneTest, BadNumbersNeverReachChipmunk) {
    Placed coin = addCoin(Vec2(100.f, 100.f), Vec2(5.f, 0.f));
    LogCapture capture;
    coin.body->setVelocity(Vec2(NAN, 0.f));
    coin.body->setAngularVelocity(INFINITY);
    coin.body->applyImpulse(Vec2(0.f, NAN));
    coin.body->applyForce(Vec2(INFINITY, 0.f));
    coin.body->setMass(-1.f);
    coin.body->setMoment(NAN);
    coin.body->setLinearDamping(NAN);
    coin.node->setPosition(Vec2(NAN, 1.f));
    world->setGravity(Vec2(0.f, NAN));
    world->step(kSubStep);
    EXPECT_GE(capture.lines().size(), 9u);
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, 5.f);
    EXPECT_TRUE(std::isfinite(coin.body->getPosition().x));
}

TEST_F(PhysicsSceneTest, StaticBodyTurnsDynamicAndBackOutsideAndInsideSteps) {
    Placed box = addItem(kStatic, kOtherMask, Vec2(100.f, 100.f));
    box.body->setDynamic(true);
    EXPECT_EQ(cpBodyGetType(box.body->getCPBody()), CP_BODY_TYPE_DYNAMIC);
    EXPECT_NEAR(box.body->getMass(), 1600.f, 0.01f);
    box.body->setVelocity(Vec2(60.f, 0.f));
    stepFrames(3);
    EXPECT_NEAR(box.node->getPositionX(), 101.f, kPointTolerance);

    Placed coin = addCoin(Vec2(101.f, 100.f));
    onBegin = [&](PhysicsContact&) {
        box.body->setDynamic(false);
        return false;
    };
    world->step(kSubStep);
    EXPECT_FALSE(box.body->isDynamic());
    EXPECT_EQ(box.body->getVelocity(), Vec2::ZERO);

    // From then on it follows its node: it stays where it stopped, and a coin shot at it
    // bounces off it as off a wall.
    onBegin = nullptr;
    const Vec2 stoppedAt = box.node->getPosition();
    coin.node->setPosition(Vec2(stoppedAt.x - 80.f, stoppedAt.y));
    coin.body->setVelocity(Vec2(400.f, 0.f));
    stepFrames(30);
    EXPECT_EQ(box.node->getPosition(), stoppedAt);
    EXPECT_LT(coin.body->getVelocity().x, 0.f);
    EXPECT_LT(coin.node->getPositionX(), stoppedAt.x - 20.f - 16.f + 1.f);
}

// A body that follows its node is moved by moving the node, before a step or from inside a
// contact callback: coins then meet it where it is now, never where it was.
TEST_F(PhysicsSceneTest, MovedStaticItemIsMetWhereItIsNow) {
    Placed wall = addItem(kWall, kOtherMask, Vec2(300.f, 100.f), Size(20.f, 200.f));
    Placed coin = addCoin(Vec2(100.f, 100.f), Vec2(600.f, 0.f));
    wall.node->setPosition(Vec2(160.f, 100.f));
    stepFrames(30);
    EXPECT_LT(coin.body->getVelocity().x, 0.f);
    EXPECT_LT(coin.node->getPositionX(), 160.f - 10.f - 16.f + 1.f);
    EXPECT_EQ(log.begins, 1);

    // Moved away from inside the begin callback of a second hit: the coin passes where it was.
    Placed second = addItem(kWall, kOtherMask, Vec2(40.f, 100.f), Size(20.f, 200.f));
    onBegin = [&](PhysicsContact&) {
        second.node->setPosition(Vec2(40.f, 500.f));
        return false;
    };
    stepFrames(60);
    EXPECT_LT(coin.node->getPositionX(), 40.f - 10.f - 16.f);
    EXPECT_LT(coin.body->getVelocity().x, 0.f);
    // Moved back in the coin's way, it is hit again where it now stands.
    onBegin = nullptr;
    const float x = coin.node->getPositionX();
    second.node->setPosition(Vec2(x - 60.f, 100.f));
    stepFrames(60);
    EXPECT_GT(coin.body->getVelocity().x, 0.f);
}

}  // namespace

namespace {

// A world without a scene (as tools and tests make) simulates bodies that have no node and
// delivers its contacts through a dispatcher of its own.
TEST(PhysicsWorldWithoutScene, SimulatesBodiesWithoutNodesAndReportsThroughItsOwnDispatcher) {
    auto* world = new PhysicsWorld(nullptr);
    world->setGravity(Vec2(0.f, -100.f));
    int begins = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        ++begins;
        return false;
    };
    ASSERT_NE(world->getEventDispatcher(), nullptr);
    world->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    PhysicsBody* falling = PhysicsBody::create();
    falling->addShape(PhysicsShapeCircle::create(5.f))->setContactTestBitmask(kAllBits);
    PhysicsBody* sensor = PhysicsBody::create();
    sensor->setDynamic(false);
    sensor->addShape(PhysicsShapeCircle::create(5.f))->setContactTestBitmask(kAllBits);
    world->addBody(falling);
    world->addBody(sensor);
    EXPECT_EQ(world->getAllBodies().size(), 2u);

    world->step(0.1f);
    world->step(0.1f);
    EXPECT_EQ(begins, 1);
    // Chipmunk moves bodies by the velocity they had when the step began.
    EXPECT_NEAR(falling->getVelocity().y, -20.f, 1e-4f);
    EXPECT_NEAR(falling->getPosition().y, -1.f, 1e-4f);

    delete world;
    EXPECT_EQ(falling->getWorld(), nullptr);
    AutoreleasePool::getInstance()->clear();
}

}  // namespace
