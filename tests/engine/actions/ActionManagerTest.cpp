/*
 * Tests the manager that owns running actions, groups them by target node and advances them once
 * per frame. Many tests change the set of actions from inside a callback, while the manager is
 * walking through it: removals apply at once, even to actions still due in that frame, while
 * additions wait for the next frame. Others follow reference counts, since the manager holds both
 * action and target until the work is done, and also pausing, tags, null arguments and a second
 * run of the same object.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

namespace engine {
namespace testing_actions {
namespace {

using ActionManagerTest = ActionsFixture;

TEST_F(ActionManagerTest, UsageExample) {
    // A node fades in, waits, and reports back; the manager is advanced once per frame.
    Node* node = makeNode();
    node->setOpacity(0);
    bool done = false;
    node->runAction(Sequence::create(FadeIn::create(0.5f), DelayTime::create(0.5f), CallFunc::create([&] { done = true; }),
                                     nullptr));
    // 60 frames are 1 s, just the fade plus the delay, so the callback has to fire in the last of
    // them.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_TRUE(done);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, RetainsActionAndTargetWhileRunningAndReleasesAfter) {
    Node* node = makeNode();
    auto* action = MoveBy::create(0.1f, Vec2(1.f, 0.f));
    action->retain();
    // Drops the pool's pending reference to the action. Otherwise the count below would be 3, and
    // would fall later for a reason unrelated to the manager.
    AutoreleasePool::getInstance()->clear();
    // The node has other owners, so the test compares against this starting count and not a fixed
    // number.
    const unsigned int nodeRefs = node->getReferenceCount();
    node->runAction(action);
    EXPECT_EQ(action->getReferenceCount(), 2u) << "ours and the manager's";
    EXPECT_EQ(node->getReferenceCount(), nodeRefs + 1);
    EXPECT_TRUE(manager->isActionRunning(action));
    runUntilIdle(node);
    EXPECT_EQ(action->getReferenceCount(), 1u);
    EXPECT_EQ(node->getReferenceCount(), nodeRefs);
    EXPECT_FALSE(manager->isActionRunning(action));
    action->release();
}

TEST_F(ActionManagerTest, TargetRemovedFromTreeByItsOwnCallbackIsKeptUntilTheActionEnds) {
    Node* parent = makeNode();
    auto* child = makeChildOf<CountedNode>(parent);
    bool movedAfterRemoval = false;
    // Removing the child gives up the parent's reference and stops its actions while this one is
    // still on the call stack. The manager has to keep both alive until the step returns, and the
    // second member must not run.
    child->runAction(Sequence::create(CallFunc::create([&] {
                                          child->removeFromParent();
                                          // Still alive here: the manager holds it.
                                          EXPECT_EQ(CountedNode::destroyed, 0);
                                      }),
                                      CallFunc::create([&] { movedAfterRemoval = true; }), nullptr));
    frame();
    EXPECT_FALSE(movedAfterRemoval);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(CountedNode::destroyed, 1) << "released once its actions were gone";
}

TEST_F(ActionManagerTest, CallbackThatStopsAllActionsOfItsTarget) {
    auto* node = makeChildOf<CountedNode>(makeNode());
    int later = 0;
    // This action stops itself along with all others on the node, so the sequence has to notice it
    // was stopped before it moves to its next member.
    node->runAction(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                                     CallFunc::create([&] { ++later; }), nullptr));
    // Added second and therefore due later in the same frame; the count stays 0 only if removal
    // takes effect in the middle of an update.
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++later; }), nullptr)));
    frame();
    EXPECT_EQ(later, 0) << "neither the rest of the sequence nor the other action ran";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    node->removeFromParent();
    frame();
    EXPECT_EQ(CountedNode::destroyed, 1);
}

TEST_F(ActionManagerTest, StopAllThenRunFromACallbackLetsTheNewActionWin) {
    // The carousel: a later runAction after stopAllActions decides where the node ends.
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    // The order inside the callback matters: stopping after running would remove the new move as
    // well. The old move to (1, 1) must not run either, or it would show after the first frame.
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         node->stopAllActions();
                                         node->runAction(MoveTo::create(0.f, Vec2(2.f, 2.f)));
                                     }),
                                     MoveTo::create(0.f, Vec2(1.f, 1.f)), nullptr));
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(0.f, 0.f)) << "the new action starts next frame, the old one is gone";
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(2.f, 2.f));
}

TEST_F(ActionManagerTest, ActionsAddedDuringUpdateStartNextFrame) {
    Node* a = makeNode();
    Node* b = makeNode();
    Node* c = makeNode();
    a->setPosition(0.f, 0.f);
    c->setPosition(0.f, 0.f);
    // Zero-length moves would show at once if they were stepped in the frame that added them. The
    // three targets check that the delay of one frame does not depend on where a target stands in
    // the update order.
    b->runAction(CallFunc::create([&] {
        a->runAction(MoveTo::create(0.f, Vec2(5.f, 0.f)));  // a target already visited this frame
        c->runAction(MoveTo::create(0.f, Vec2(7.f, 0.f)));  // a target not yet visited
        b->runAction(MoveTo::create(0.f, Vec2(9.f, 0.f)));  // the target being advanced
    }));
    frame();
    EXPECT_EQ(a->getPosition(), Vec2(0.f, 0.f));
    EXPECT_EQ(b->getPosition(), Vec2(0.f, 0.f));
    EXPECT_EQ(c->getPosition(), Vec2(0.f, 0.f));
    frame();
    EXPECT_EQ(a->getPosition(), Vec2(5.f, 0.f));
    EXPECT_EQ(b->getPosition(), Vec2(9.f, 0.f));
    EXPECT_EQ(c->getPosition(), Vec2(7.f, 0.f));
}

TEST_F(ActionManagerTest, CallbackThatRemovesAnotherTargetsPendingAction) {
    Node* first = makeNode();
    auto* second = makeChildOf<CountedNode>(makeNode());
    bool secondRan = false;
    // Targets advance in the order they got their first action: `first` goes first.
    first->runAction(CallFunc::create([&] { second->removeFromParent(); }));
    // Queued before the frame and then cancelled in it, so the manager must not go on to an action
    // or node that the first callback has removed.
    second->runAction(CallFunc::create([&] { secondRan = true; }));
    frame();
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(CountedNode::destroyed, 1);
}

TEST_F(ActionManagerTest, RemoveAllActionsFromInsideAnUpdate) {
    Node* a = makeNode();
    Node* b = makeNode();
    int bCalls = 0;
    // Empties the manager while it is advancing `a`; the walk has to end cleanly without reaching
    // `b`.
    a->runAction(CallFunc::create([&] { manager->removeAllActions(); }));
    b->runAction(CallFunc::create([&] { ++bCalls; }));
    b->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    frame();
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(b), 0u);
}

TEST_F(ActionManagerTest, ActionThatStopsItselfAndRunsAgain) {
    Node* node = makeNode();
    int runs = 0;
    Action* self = nullptr;
    // The lambda captures `self` by reference because the variable is assigned only when runAction
    // returns. That is early enough, since callbacks fire in a later frame.
    self = node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] {
                                                                      ++runs;
                                                                      // Restarts only on the first run; without the
                                                                      // condition the action would start over each time
                                                                      // and not settle into its normal loop.
                                                                      if (runs == 1) {
                                                                          node->stopAction(self);
                                                                          node->runAction(self);
                                                                      }
                                                                  }),
                                                                  DelayTime::create(1.f), nullptr)));
    frame();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The sequence holds a 1 s delay after the call, so a second run this soon is possible only if
    // the action really restarted and did not carry on where it was.
    frame();
    EXPECT_EQ(runs, 2) << "the restarted action began again from its first member";
}

TEST_F(ActionManagerTest, ActionsPauseWithTheNodeAndResumeOnEnter) {
    // Built by hand so that the test decides when the node enters and leaves. The manager is set
    // before runAction so that the move goes to the one that frame() advances.
    auto* node = Node::create();
    node->setActionManager(manager);
    node->setPosition(0.f, 0.f);
    node->retain();
    node->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    EXPECT_TRUE(manager->isTargetPaused(node)) << "a node that is not running starts paused";
    frame(0.5f);
    EXPECT_EQ(node->getPositionX(), 0.f);

    // Progress starts here: the 0.5 s spent paused does not count, so 0.25 s gives 25.
    node->onEnter();
    frame(0.25f);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-4f);

    node->onExit();
    frame(0.25f);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-4f) << "no progress while out of the scene";

    // Entering resumes the actions, so the explicit pause comes after it to test that state on its
    // own.
    node->onEnter();
    node->pause();
    frame(0.25f);
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-4f) << "no progress while paused";
    node->resume();
    // Only running time counts, 0.25 + 0.75 = 1 s, so the move ends on exactly 100 although 1.75 s
    // have passed in all, plus this frame's share of nothing lost.
    frame(0.75f);
    EXPECT_EQ(node->getPositionX(), 100.f);
    node->onExit();
    node->release();
}

TEST_F(ActionManagerTest, GetActionByTagIsNullOnceTheActionFinishes) {
    Node* node = makeNode();
    // Two moves of 0.1 s: after the first frame the sequence is half done and must still be found
    // by its tag, after the second it is gone.
    Action* bump = Sequence::create(MoveBy::create(0.1f, Vec2(0.f, 5.f)), MoveBy::create(0.1f, Vec2(0.f, -5.f)), nullptr);
    bump->setTag(25);
    node->runAction(bump);
    EXPECT_EQ(node->getActionByTag(25), bump);
    EXPECT_EQ(manager->getActionByTag(44, node), nullptr);
    frame(0.1f);
    EXPECT_EQ(node->getActionByTag(25), bump);
    frame(0.1f);
    EXPECT_EQ(node->getActionByTag(25), nullptr);
}

TEST_F(ActionManagerTest, StopByTagStopsOnlyThatAction) {
    Node* node = makeNode();
    Action* ring = RepeatForever::create(RotateBy::create(1.f, 360.f));
    ring->setTag(44);
    node->runAction(ring);
    // A second endless action without the tag; it has to survive. No frame runs in this test, so
    // stopping by tag must show in the count at once.
    node->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1.f, 0.f))));
    node->stopActionByTag(44);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(44), nullptr);
}

TEST_F(ActionManagerTest, SeveralActionsRunOnOneNodeInTheOrderAdded) {
    Node* node = makeNode();
    std::vector<int> order;
    node->runAction(CallFunc::create([&] { order.push_back(1); }));
    node->runAction(CallFunc::create([&] { order.push_back(2); }));
    node->runAction(CallFunc::create([&] { order.push_back(3); }));
    frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(ActionManagerTest, NullArgumentsAreLoggedAndIgnored) {
    LogCapture capture;
    Node* node = makeNode();
    // A missing action or a missing target is refused with a log line and leaves nothing
    // registered, so the frame at the end has nothing broken to step.
    manager->addAction(nullptr, node, false);
    manager->addAction(DelayTime::create(1.f), nullptr, false);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    EXPECT_TRUE(capture.contains("actions:"));
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
    frame();
}

TEST_F(ActionManagerTest, DestroyingTheManagerReleasesItsTargets) {
    auto* node = CountedNode::create();
    auto* local = new ActionManager();
    // A separate manager, which frame() does not advance, so the test steps it by hand below.
    node->setActionManager(local);
    local->addAction(RepeatForever::create(RotateBy::create(1.f, 1.f)), node, false);
    AutoreleasePool::getInstance()->clear();  // only the manager holds the node now
    EXPECT_EQ(CountedNode::destroyed, 0);
    local->update(0.1f);
    // Gives up the last reference while an endless action is still running. Destroying the manager
    // must let go of the target too, or the node would leak.
    local->release();
    EXPECT_EQ(CountedNode::destroyed, 1);
}

#ifndef NDEBUG
TEST_F(ActionManagerTest, RunningOneActionObjectTwiceAsserts) {
    // The threadsafe style runs the death test in a freshly started process, so the failed
    // assertion ends that process and not the whole test run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Node* node = makeNode();
            Action* action = MoveBy::create(1.f, Vec2(1.f, 0.f));
            node->runAction(action);
            node->runAction(action);
        },
        "already runs");
}
#else
// With NDEBUG assertions are compiled out, so the second call is logged and dropped. The count
// stays 1, as a double entry would advance the same object twice per frame.
TEST_F(ActionManagerTest, RunningOneActionObjectTwiceIsIgnored) {
    LogCapture capture;
    Node* node = makeNode();
    Action* action = MoveBy::create(1.f, Vec2(1.f, 0.f));
    node->runAction(action);
    node->runAction(action);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(capture.contains("already runs"));
}
#endif

}  // namespace
}  // namespace testing_actions
}  // namespace engine
