#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;

namespace {

constexpr float kDegreesPerRadian = 57.29577951f;

/// Sum of the rotations of `node` and its ancestors (degrees clockwise).
float worldRotationOf(const Node* node) {
    float degrees = 0.f;
    for (const Node* n = node; n; n = n->getParent()) degrees += n->getRotation();
    return degrees;
}

struct FollowCase {
    const char* name;
    Vec2 parentPosition;
    float parentRotation;
    float parentScale;
    Vec2 anchor;
    bool ignoreAnchor;
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class NodeFollowsBodyTest : public PhysicsSceneTest, public ::testing::WithParamInterface<FollowCase> {};

// After every step a dynamic body puts its node's anchor point where the body is and turns the
// node so that its world rotation is the body's, whatever the parent's transform.
TEST_P(NodeFollowsBodyTest, NodePositionAndRotationFollowTheBodyAfterEachStep) {
    const FollowCase& c = GetParam();
    Node* parent = Node::create();
    parent->setPosition(c.parentPosition);
    parent->setRotation(c.parentRotation);
    parent->setScale(c.parentScale);
    scene->addChild(parent);

    PhysicsBody* body = PhysicsBody::create();
    body->addShape(PhysicsShapeCircle::create(16.f, PhysicsMaterial(1.f, 0.f, 0.f)));
    Node* node = Node::create();
    node->setContentSize(Size(32.f, 32.f));
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setPosition(Vec2(20.f, 10.f));
    node->setRotation(15.f);
    node->setPhysicsBody(body);
    parent->addChild(node);

    const Vec2 start = node->convertToWorldSpace(node->getAnchorPointInPoints());
    EXPECT_NEAR(body->getPosition().x, start.x, kPointTolerance);
    EXPECT_NEAR(body->getPosition().y, start.y, kPointTolerance);
    EXPECT_NEAR(body->getRotation(), c.parentRotation + 15.f, 1e-3f);

    body->setVelocity(Vec2(90.f, -45.f));
    body->setAngularVelocity(2.f);
    for (int i = 1; i <= 6; ++i) {
        world->step(kSubStep);
        const Vec2 anchorInWorld = node->convertToWorldSpace(node->getAnchorPointInPoints());
        EXPECT_NEAR(anchorInWorld.x, body->getPosition().x, kPointTolerance) << "step " << i;
        EXPECT_NEAR(anchorInWorld.y, body->getPosition().y, kPointTolerance) << "step " << i;
        EXPECT_NEAR(worldRotationOf(node), body->getRotation(), 1e-3f) << "step " << i;
    }
    EXPECT_NEAR(body->getPosition().x, start.x + 90.f * 6.f * kSubStep, kPointTolerance);
    // Counter-clockwise radians in Chipmunk are clockwise degrees on the node.
    EXPECT_NEAR(body->getRotation(), c.parentRotation + 15.f - 2.f * 6.f * kSubStep * kDegreesPerRadian, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, NodeFollowsBodyTest,
    ::testing::Values(FollowCase{"PlainParent", Vec2(0.f, 0.f), 0.f, 1.f, Vec2::ANCHOR_MIDDLE, false},
                      FollowCase{"MovedTurnedZoomedParent", Vec2(100.f, 50.f), 30.f, 0.3f, Vec2::ANCHOR_MIDDLE, false},
                      FollowCase{"CornerAnchor", Vec2(40.f, 40.f), -20.f, 1.2f, Vec2::ANCHOR_BOTTOM_LEFT, false},
                      FollowCase{"AnchorIgnoredForPosition", Vec2(10.f, 70.f), 45.f, 0.5f, Vec2(0.25f, 0.75f),
                                 true}),
    [](const ::testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

/// A body whose rotation the game may set directly, as the coin's body type does.
class TurnableBody : public PhysicsBody {
public:
    static TurnableBody* create() {
        auto* body = new TurnableBody();
        if (body->init()) {
            body->autorelease();
            return body;
        }
        delete body;
        return nullptr;
    }
    void setRotation(float degrees) override { PhysicsBody::setRotation(degrees); }
};

/// A node that, like the coin, turns its body's rotation into a spin counter in its own
/// rotation setter and keeps both itself and the body upright.
class SpinningNode : public Node {
public:
    static SpinningNode* create() {
        auto* node = new SpinningNode();
        node->init();
        node->autorelease();
        return node;
    }
    void setPosition(const Vec2& position) override {
        ++positionCalls;
        Node::setPosition(position);
    }
    void setRotation(float degrees) override {
        Node::setRotation(0.f);
        spin += degrees;
        if (body) body->setRotation(0.f);
    }
    TurnableBody* body = nullptr;
    float spin = 0.f;
    int positionCalls = 0;
};

// The write-back goes through the node's own (virtual) setters, and what they do to the body
// sticks: here the body is turned back each time, so each call reports only the latest turn.
TEST_F(PhysicsSceneTest, WriteBackCallsTheNodesOwnSetters) {
    TurnableBody* body = TurnableBody::create();
    body->addShape(PhysicsShapeCircle::create(16.f, PhysicsMaterial(1.f, 0.f, 0.f)));
    SpinningNode* node = SpinningNode::create();
    node->body = body;
    node->setContentSize(Size(32.f, 32.f));
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(Vec2(100.f, 100.f));
    node->setPhysicsBody(body);
    scene->addChild(node);
    body->setAngularVelocity(-3.f);  // clockwise
    body->setVelocity(Vec2(30.f, 0.f));
    node->positionCalls = 0;

    stepFrames(9);
    EXPECT_EQ(node->positionCalls, 9);
    EXPECT_NEAR(node->spin, 3.f * 9.f * kSubStep * kDegreesPerRadian, 1e-3f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.f);
    EXPECT_NEAR(body->getRotation(), 0.f, 1e-6f);
    EXPECT_NEAR(node->getPositionX(), 100.f + 30.f * 9.f * kSubStep, kPointTolerance);
}

TEST_F(PhysicsSceneTest, UnmovedBodyLeavesItsNodeAlone) {
    TurnableBody* body = TurnableBody::create();
    body->addShape(PhysicsShapeCircle::create(16.f));
    SpinningNode* node = SpinningNode::create();
    node->setContentSize(Size(32.f, 32.f));
    node->setPosition(Vec2(100.f, 100.f));
    node->setPhysicsBody(body);
    scene->addChild(node);
    node->positionCalls = 0;
    stepFrames(5);
    EXPECT_EQ(node->positionCalls, 0);
}

// The camera pans by moving the layer that holds everything: bodies that follow their nodes
// move with it, and a moving coin keeps its velocity while it is carried along.
TEST_F(PhysicsSceneTest, MovingAParentMovesItsBodiesAndKeepsVelocities) {
    Node* layer = Node::create();
    scene->addChild(layer);
    Placed wall = addItem(kWall, kOtherMask, Vec2(300.f, 100.f));
    wall.node->retain();
    wall.node->removeFromParent();
    layer->addChild(wall.node);
    wall.node->release();
    Placed coin = addCoin(Vec2(100.f, 100.f), Vec2(60.f, 0.f));
    coin.node->retain();
    coin.node->removeFromParent();
    layer->addChild(coin.node);
    coin.node->release();
    ASSERT_EQ(wall.body->getWorld(), world);
    ASSERT_EQ(coin.body->getWorld(), world);
    coin.body->setVelocity(Vec2(60.f, 0.f));

    stepFrames(3);
    layer->setPosition(Vec2(-50.f, 20.f));
    stepFrames(3);
    EXPECT_NEAR(wall.body->getPosition().x, 250.f, kPointTolerance);
    EXPECT_NEAR(wall.body->getPosition().y, 120.f, kPointTolerance);
    EXPECT_NEAR(coin.body->getPosition().x, 100.f + 60.f * 6.f * kSubStep - 50.f, kPointTolerance);
    EXPECT_NEAR(coin.body->getPosition().y, 120.f, kPointTolerance);
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, 60.f);
    EXPECT_NEAR(coin.node->getPositionX(), 100.f + 60.f * 6.f * kSubStep, kPointTolerance);
}

// Game code that moves a node (a put-back after undo) moves its body at once, velocity kept.
TEST_F(PhysicsSceneTest, SettingANodesPositionMovesItsBodyAtOnce) {
    Placed coin = addCoin(Vec2(100.f, 100.f), Vec2(10.f, 0.f));
    coin.node->setPosition(Vec2(40.f, 60.f));
    EXPECT_NEAR(coin.body->getPosition().x, 40.f, kPointTolerance);
    EXPECT_NEAR(coin.body->getPosition().y, 60.f, kPointTolerance);
    EXPECT_FLOAT_EQ(coin.body->getVelocity().x, 10.f);
    coin.node->setRotation(90.f);
    EXPECT_NEAR(coin.body->getRotation(), 90.f, 1e-4f);
}

// Bodies take part only while their node is in the running scene: attached before the node is
// added (as play objects do), they join with the node and leave with it.
TEST_F(PhysicsSceneTest, BodyJoinsAndLeavesWithItsNode) {
    Node* holder = Node::create();
    PhysicsBody* body = PhysicsBody::create();
    body->addShape(PhysicsShapeCircle::create(10.f));
    Node* child = Node::create();
    child->setPhysicsBody(body);
    holder->addChild(child);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(body->getNode(), child);

    scene->addChild(holder);
    EXPECT_EQ(body->getWorld(), world);
    holder->removeFromParent();
    EXPECT_EQ(body->getWorld(), nullptr);

    scene->addChild(holder);
    PhysicsBody* replacement = PhysicsBody::create();
    child->setPhysicsBody(replacement);
    EXPECT_EQ(body->getWorld(), nullptr);
    EXPECT_EQ(body->getNode(), nullptr);
    EXPECT_EQ(replacement->getWorld(), world);
    ASSERT_EQ(world->getAllBodies().size(), 1u);
    EXPECT_EQ(world->getAllBodies()[0], replacement);
}

}  // namespace
