/*
 * Tests actions that take no time: show, hide, place, callbacks and self-removal. They are queued
 * with runAction, alone or as members of a Sequence, and take effect when a frame advances the
 * manager, not when they are queued. The removal tests also follow what happens to the node's
 * other actions and to its lifetime.
 */
#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"

namespace engine {
namespace testing_actions {
namespace {

using InstantActionTest = ActionsFixture;

TEST_F(InstantActionTest, ShowHidePlaceApplyOnTheFirstStep) {
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    // Both members have zero length, so a single frame applies the two of them.
    node->runAction(Sequence::create(Hide::create(), Place::create(Vec2(12.f, -3.f)), nullptr));
    EXPECT_TRUE(node->isVisible());
    frame();
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(12.f, -3.f));
    node->runAction(Show::create());
    frame();
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The names cross over: a reversed Show hides the node and a reversed Hide shows it again.
TEST_F(InstantActionTest, ReversesSwapShowAndHide) {
    Node* node = makeNode();
    node->runAction(Show::create()->reverse());
    frame();
    EXPECT_FALSE(node->isVisible());
    node->runAction(Hide::create()->reverse());
    frame();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(InstantActionTest, CallFuncNPassesTheTarget) {
    Node* node = makeNode();
    Node* seen = nullptr;
    // The callback sits after a timed move, so it has to receive the sequence's target when it is
    // reached.
    node->runAction(Sequence::create(MoveTo::create(0.1f, Vec2(1.f, 1.f)), CallFuncN::create([&](Node* n) { seen = n; }),
                                     nullptr));
    runUntilIdle(node);
    EXPECT_EQ(seen, node);
}

TEST_F(InstantActionTest, EmptyCallFuncDoesNothing) {
    Node* node = makeNode();
    // An empty function is accepted and skipped when its turn comes; the action still finishes and
    // leaves the manager.
    node->runAction(CallFunc::create(nullptr));
    node->runAction(CallFuncN::create(nullptr));
    frame();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(InstantActionTest, RemoveSelfTakesTheTargetOutAndStopsWhatFollows) {
    Node* parent = makeNode();
    auto* child = makeChildOf<CountedNode>(parent);
    bool ranAfter = false;
    // RemoveSelf cleans up by default, which stops the very sequence it is running in, so the last
    // member is not reached.
    child->runAction(Sequence::create(FadeOut::create(0.1f), RemoveSelf::create(),
                                      CallFunc::create([&] { ranAfter = true; }), nullptr));
    runUntilIdle(child);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_FALSE(ranAfter) << "removal with clean-up stops the rest of the sequence";
    frame();
    EXPECT_EQ(CountedNode::destroyed, 1) << "the manager lets go of the removed node";
}

TEST_F(InstantActionTest, RemoveSelfWithoutCleanupKeepsTheNodesActions) {
    Node* parent = makeNode();
    Node* child = makeChildOf(parent);
    // Removal gives up the parent's reference, so the test holds its own while it inspects the
    // child.
    child->retain();
    // Passing false skips the clean-up. The removal action itself finishes, which leaves one
    // action, the sequence with the delay.
    child->runAction(RemoveSelf::create(false));
    child->runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([] {}), nullptr));
    frame();
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u) << "the delay was not stopped, only paused";
    child->release();
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
