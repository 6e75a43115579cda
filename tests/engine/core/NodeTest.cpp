/*
 * Checks the scene tree's nodes: the order of children, who owns whom, scheduled callbacks,
 * transforms, opacity and drawing. Tests of pure state build loose nodes and read them back
 * directly, while those about running, ticking or drawing put nodes into a running scene and step
 * frames. A new node belongs to the release pool, which is emptied in each frame. A test that
 * steps frames with a node outside the tree therefore retains it first and releases it at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

constexpr float kTolerance = 1e-3f;

class NodeTest : public ::testing::Test {
protected:
    TestEngine engine;
    FrameDriver frames;

    // No scene is running at this point, so the scene enters inside the call, and children added
    // to it afterwards enter at once.
    Scene* runScene() {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        return scene;
    }
};

// Keeps the order in which the parent stores its children, which is what the order tests compare.
std::vector<std::string> namesOf(const Node* parent) {
    std::vector<std::string> names;
    for (const Node* child : parent->getChildren()) names.push_back(child->getName());
    return names;
}

// Records which long addChild form every add went through.
class RedirectingNode : public Node {
public:
    CREATE_FUNC(RedirectingNode)
    using Node::addChild;
    // Overriding two forms hides the others of that name. The using line above brings the short
    // ones back, so that the test can call them on this type.
    void addChild(Node* child, int localZOrder, int tag) override {
        forms.push_back("tag");
        Node::addChild(child, localZOrder, tag);
    }
    void addChild(Node* child, int localZOrder, const std::string& name) override {
        forms.push_back("name");
        Node::addChild(child, localZOrder, name);
    }
    std::vector<std::string> forms;
};

Node* named(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

}  // namespace

TEST_F(NodeTest, ChildrenKeepArrivalOrderAmongEqualZ) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 5);
    parent->addChild(named("low"), -1);
    parent->addChild(named("b"), 5);
    parent->addChild(named("top"), 10);
    parent->addChild(named("c"), 5);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"low", "a", "b", "c", "top"}));

    // Re-setting the z moves the child after its new equals, as a new arrival.
    parent->getChildByName("a")->setLocalZOrder(5);
    // Setting the z a child already has changes nothing: a stays ahead of b.
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"low", "a", "b", "c", "top"}));
    // reorderChild treats the child as newly arrived even when its z is unchanged, so a goes
    // behind c.
    parent->reorderChild(parent->getChildByName("a"), 5);
    EXPECT_EQ(namesOf(parent), (std::vector<std::string>{"low", "b", "c", "a", "top"}));
}

TEST_F(NodeTest, ManyChildrenAtTheSameHighZStayInArrivalOrder) {
    Node* parent = Node::create();
    // With a few children an unstable sort may still keep equals in order by chance; fifty make a
    // mix-up likely to show. INT32_MAX is the largest z, where an order value made by adding to z
    // would overflow.
    for (int i = 0; i < 50; ++i) parent->addChild(named(std::to_string(i)), INT32_MAX);
    const auto& children = parent->getChildren();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(children[static_cast<size_t>(i)]->getName(), std::to_string(i));
}

TEST_F(NodeTest, ShortAddChildFormsRouteThroughTheLongVirtualForms) {
    RedirectingNode* parent = RedirectingNode::create();
    Node* withName = named("kept");
    parent->addChild(withName);
    parent->addChild(Node::create(), 3);
    parent->addChild(Node::create(), 4, 77);
    parent->addChild(Node::create(), 5, std::string("explicit"));
    // A form without a tag goes through the name form and passes on the name the child already
    // has, which is why "kept" can still be found. The form with a tag goes through the tag form.
    EXPECT_EQ(parent->forms, (std::vector<std::string>{"name", "name", "tag", "name"}));
    EXPECT_EQ(parent->getChildByName("kept"), withName);
    EXPECT_NE(parent->getChildByTag(77), nullptr);
    EXPECT_NE(parent->getChildByName("explicit"), nullptr);
}

TEST_F(NodeTest, AddingAChildThatHasAParentIsRefused) {
    Node* first = Node::create();
    Node* second = Node::create();
    Node* child = Node::create();
    first->addChild(child);
    // The second parent leaves the child where it is instead of moving it. To move a node, remove
    // it from its old parent first.
    second->addChild(child);
    // Adding null is ignored and leaves the count at 0.
    second->addChild(nullptr);
    EXPECT_EQ(child->getParent(), first);
    EXPECT_EQ(second->getChildrenCount(), 0u);
}

TEST_F(NodeTest, ChildAddedToARunningParentEntersAndLeavesWithIt) {
    Scene* scene = runScene();
    Node* child = Node::create();
    EXPECT_FALSE(child->isRunning());
    scene->addChild(child);
    EXPECT_TRUE(child->isRunning());
    // The checks after the removal still read the child, so the test holds a reference of its own
    // while the tree gives up its one.
    child->retain();
    child->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
}

TEST_F(NodeTest, NodeCanRemoveItselfFromInsideItsScheduledCallback) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->schedule(
        [node, &calls](float) {
            ++calls;
            node->removeFromParent();  // drops the last reference held by the tree
        },
        "suicide");
    Node* sibling = Node::create();
    scene->addChild(sibling);
    int siblingCalls = 0;
    sibling->schedule([&siblingCalls](float) { ++siblingCalls; }, "count");

    // The removal takes the schedule with it, so the callback runs once. The sibling ticks in all
    // three frames, including the one in which the node before it left during the scheduler's
    // pass. The node may be gone after these frames and is not read again.
    frames.step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(siblingCalls, 3);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(NodeTest, ScheduledFunctionCanUnscheduleItselfAndAnother) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    int selfCalls = 0, otherCalls = 0;
    node->schedule([&](float) {
        ++selfCalls;
        node->unschedule("self");
        // Still reads its captures after its own entry was unscheduled, so the scheduler must keep
        // a running function alive until it returns.
        node->unschedule("other");
    }, "self");
    // Scheduled second, so its turn in the first frame comes after "self" has removed it, and it
    // never runs.
    node->schedule([&](float) { ++otherCalls; }, "other");
    frames.step(4);
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_FALSE(node->isScheduled("self"));
}

TEST_F(NodeTest, SchedulesPauseWhenTheNodeLeavesAndResumeWhenItEnters) {
    Scene* scene = runScene();
    Node* node = Node::create();
    // The node spends frames without a parent, and those empty the pool. This reference keeps it
    // alive through them.
    node->retain();
    int ticks = 0;
    // Scheduling is allowed before the node runs. The entry waits, paused, until the node enters.
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    frames.step(2);
    EXPECT_EQ(ticks, 0) << "a node that is not running must not tick";

    scene->addChild(node);
    frames.step(2);
    EXPECT_EQ(ticks, 2);

    node->removeFromParentAndCleanup(false);  // onExit pauses, no cleanup
    frames.step(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(node->isScheduled("tick"));

    // Entering again resumes the kept schedule without a new call to schedule.
    scene->addChild(node);
    frames.step(1);
    EXPECT_EQ(ticks, 3);

    node->removeFromParent();  // with cleanup: the schedule is gone
    EXPECT_FALSE(node->isScheduled("tick"));
    node->release();
}

TEST_F(NodeTest, ExplicitPauseAndResumeStopAndRestartUpdates) {
    Scene* scene = runScene();
    struct Ticker : Node {
        CREATE_FUNC(Ticker)
        int ticks = 0;
        void update(float) override { ++ticks; }
    };
    Ticker* ticker = Ticker::create();
    scene->addChild(ticker);
    ticker->scheduleUpdate();
    frames.step(2);
    ticker->pause();
    frames.step(2);
    ticker->resume();
    frames.step(1);
    // Two ticks before the pause, none during it and one after the resume.
    EXPECT_EQ(ticker->ticks, 3);
}

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        Rect expected;
    };
    // The node is 40 × 40 at (100, 200), and it is scaled before it is turned. In the third row
    // scale 2 makes it 80 wide and 40 high, and the quarter turn swaps that to 40 × 80. Around the
    // middle the corner is then 100 − 20 = 80 and 200 − 40 = 160.
    const Case cases[] = {
        {"anchor at the middle", Vec2(0.5f, 0.5f), 1.f, 1.f, 0.f, Rect(80.f, 180.f, 40.f, 40.f)},
        {"anchor bottom-left, scaled", Vec2(0.f, 0.f), 2.f, 0.5f, 0.f, Rect(100.f, 200.f, 80.f, 20.f)},
        {"middle, rotated 90 clockwise", Vec2(0.5f, 0.5f), 2.f, 1.f, 90.f, Rect(80.f, 160.f, 40.f, 80.f)},
        {"corner anchor, rotated 90 clockwise", Vec2(0.f, 0.f), 1.f, 1.f, 90.f, Rect(100.f, 160.f, 40.f, 40.f)},
    };
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setContentSize(Size(40.f, 40.f));
        node->setAnchorPoint(c.anchor);
        // The setters run in an arbitrary order with the position last: the box depends on the
        // final values and not on the order of the calls.
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setPosition(100.f, 200.f);
        Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, kTolerance) << c.what;
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, kTolerance) << c.what;
        EXPECT_NEAR(box.size.width, c.expected.size.width, kTolerance) << c.what;
        EXPECT_NEAR(box.size.height, c.expected.size.height, kTolerance) << c.what;
    }
}

TEST_F(NodeTest, RotationIsClockwise) {
    Node* node = Node::create();
    node->setRotation(90.f);
    // The node's +x axis points down (−y) in the parent after a clockwise quarter turn.
    Vec2 p = node->getNodeToParentTransform().apply(Vec2(1.f, 0.f));
    EXPECT_NEAR(p.x, 0.f, kTolerance);
    EXPECT_NEAR(p.y, -1.f, kTolerance);
}

TEST_F(NodeTest, BoundingBoxUsesTheStoredContentSizeNotTheVirtualGetter) {
    struct Reporting : Node {
        CREATE_FUNC(Reporting)
        const Size& getContentSize() const override { return _reported; }
        Size _reported{1000.f, 1000.f};
    };
    Reporting* node = Reporting::create();
    // The setter fills the size stored in the base class, which the overridden getter does not
    // report. The box must come from the stored 10 × 20, so a subclass can report another size
    // without changing its own box.
    node->setContentSize(Size(10.f, 20.f));
    Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.size.width, 10.f);
    EXPECT_FLOAT_EQ(box.size.height, 20.f);
}

TEST_F(NodeTest, ConvertToNodeSpaceRoundTripsThroughANestedTransform) {
    Node* outer = Node::create();
    outer->setPosition(50.f, -20.f);
    // Different scales on the two axes, above a child that is turned and skewed, give a combined
    // matrix that is not a plain turn and scale. The way back needs the inverse of the whole
    // matrix.
    outer->setScale(1.5f, 0.75f);
    outer->setRotation(30.f);
    Node* inner = Node::create();
    inner->setContentSize(Size(30.f, 10.f));
    inner->setAnchorPoint(Vec2(0.5f, 0.5f));
    inner->setPosition(12.f, 7.f);
    inner->setRotation(-75.f);
    inner->setSkewX(10.f);
    outer->addChild(inner);

    const Vec2 points[] = {Vec2(0.f, 0.f), Vec2(100.f, 250.f), Vec2(-33.f, 4.5f)};
    for (const Vec2& world : points) {
        Vec2 local = inner->convertToNodeSpace(world);
        Vec2 back = inner->convertToWorldSpace(local);
        EXPECT_NEAR(back.x, world.x, kTolerance);
        EXPECT_NEAR(back.y, world.y, kTolerance);
        Vec2 ar = inner->convertToNodeSpaceAR(world);
        // The AR form measures from the anchor instead of the bottom-left corner. Half of the 30 ×
        // 10 size is 15 and 5.
        EXPECT_NEAR(ar.x, local.x - 15.f, kTolerance);
        EXPECT_NEAR(ar.y, local.y - 5.f, kTolerance);
    }
    // The anchor of the inner node sits at its position in the outer node's space.
    Vec2 anchorWorld = inner->convertToWorldSpaceAR(Vec2::ZERO);
    Vec2 expected = outer->convertToWorldSpace(Vec2(12.f, 7.f));
    EXPECT_NEAR(anchorWorld.x, expected.x, kTolerance);
    EXPECT_NEAR(anchorWorld.y, expected.y, kTolerance);
}

TEST_F(NodeTest, OpacityCascadesOnlyWhenEnabled) {
    LayerColor* popup = LayerColor::create(Color4B(0, 0, 0, 255));
    Node* button = Node::create();
    popup->addChild(button);
    popup->setOpacity(170);
    EXPECT_EQ(button->getDisplayedOpacity(), 255) << "colour layers do not cascade by default";

    // Switching the cascade on reaches children that are already there: 255 × 170 / 255 = 170.
    popup->setCascadeOpacityEnabled(true);
    EXPECT_EQ(button->getDisplayedOpacity(), 170);
    Node* late = Node::create();
    late->setOpacity(128);
    // A child added later takes on the parent's opacity as it is added, with no further setOpacity
    // call.
    popup->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 85);  // 128 × 170 / 255, rounded

    // The cascade changes what is displayed and not a child's own opacity, so switching it off
    // brings back 255 and 128.
    popup->setCascadeOpacityEnabled(false);
    EXPECT_EQ(button->getDisplayedOpacity(), 255);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, LayersAndScenesCoverTheWindowAndIgnoreTheirAnchor) {
    Layer* layer = Layer::create();
    LayerColor* colour = LayerColor::create(Color4B(1, 2, 3, 4));
    Scene* scene = Scene::create();
    // The three pointers have different types, so the list names the common base explicitly.
    for (Node* node : std::vector<Node*>{layer, colour, scene}) {
        EXPECT_TRUE(node->isIgnoreAnchorPointForPosition());
        // Without a size of their own, layers and scenes take the window size from the director.
        EXPECT_EQ(node->getContentSize(), Size(384.f, 512.f));
        EXPECT_EQ(node->getAnchorPoint(), Vec2::ZERO);
    }
    EXPECT_EQ(colour->getDisplayedColor4B(), Color4B(1, 2, 3, 4));
    colour->changeWidthAndHeight(10.f, 20.f);
    EXPECT_EQ(colour->getContentSize(), Size(10.f, 20.f));
    LayerColor* sized = LayerColor::create(Color4B::RED, 5.f, 6.f);
    EXPECT_EQ(sized->getContentSize(), Size(5.f, 6.f));
}

TEST_F(NodeTest, RemoveAllChildrenFromInsideAChildsOnExitIsSafe) {
    Scene* scene = runScene();
    struct Remover : Node {
        CREATE_FUNC(Remover)
        void onExit() override {
            // The base class runs first, so the node has already stopped running when it asks to
            // be removed.
            Node::onExit();
            // Removing itself again while being removed must be a no-op.
            removeFromParent();
        }
    };
    scene->addChild(Remover::create());
    scene->addChild(Remover::create());
    // Each child calls back into its parent while the parent is still going through its list. With
    // two children, a removal that upsets the loop would skip one or visit it twice.
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, DrawFlagsCarryTheTransformChangeOnce) {
    struct Probe : Node {
        CREATE_FUNC(Probe)
        std::vector<uint32_t> flags;
        void draw(Renderer*, const AffineTransform&, uint32_t f) override { flags.push_back(f); }
    };
    Scene* scene = runScene();
    Probe* probe = Probe::create();
    scene->addChild(probe);
    frames.step(2);
    probe->setPosition(3.f, 4.f);
    frames.step(1);
    // One draw per frame, so the entries stand for the first frame, an idle frame and the frame
    // after the move.
    ASSERT_EQ(probe->flags.size(), 3u);
    EXPECT_TRUE(probe->flags[0] & FLAGS_TRANSFORM_DIRTY);
    // The flag is used up by the draw that reports it. It must not linger into a frame in which
    // nothing moved.
    EXPECT_FALSE(probe->flags[1] & FLAGS_TRANSFORM_DIRTY);
    EXPECT_TRUE(probe->flags[2] & FLAGS_TRANSFORM_DIRTY);
    // The scene sits at the origin, so the node's own x of 3 arrives unchanged.
    EXPECT_FLOAT_EQ(probe->getModelViewTransform().tx, 3.f);
}

TEST_F(NodeTest, NodeHoldsAReferenceOnItsPhysicsBody) {
    PhysicsBody* body = PhysicsBody::create();
    ASSERT_NE(body, nullptr);
    body->retain();
    // Two references so far: the pool's and the test's.
    const unsigned int before = body->getReferenceCount();
    Node* node = Node::create();
    node->retain();
    node->setPhysicsBody(body);
    EXPECT_EQ(node->getPhysicsBody(), body);
    EXPECT_EQ(body->getReferenceCount(), before + 1);
    // Setting null gives back the node's reference, and the count returns to where it was.
    node->setPhysicsBody(nullptr);
    EXPECT_EQ(body->getReferenceCount(), before);
    node->setPhysicsBody(body);
    node->release();  // the node's reference on the body goes with it
    // Emptying the pool ends the node, which drops its reference on the body, and takes the pool's
    // own as well: before + 1 − 2 = before − 1. What remains is the test's reference.
    frames.step();
    EXPECT_EQ(body->getReferenceCount(), before - 1);  // the pool's reference is gone too
    body->release();
}
