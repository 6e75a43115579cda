/*
 * Tests timed actions, from a single interval up to Sequence, Spawn, Repeat and RepeatForever. A
 * test sets up a node, queues an action and advances time with frame(dt) or runUntilIdle, then
 * checks the node, the number of frames or the callbacks fired. Three rules recur: a finite action
 * finishes on exact end values, a composite passes unused time on to its next member or round, and
 * relative actions build on the node's current state. A recording subclass exposes the raw
 * progress values that a node would hide.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"

namespace engine {
namespace testing_actions {
namespace {

// For positions read partway or built up from relative moves; targets given outright are compared
// exactly.
constexpr float kPositionTolerance = 1e-4f;

/// An interval action that records every progress value it is given.
class RecordingAction : public ActionInterval {
public:
    // The result is autoreleased and frames drain the pool, so a test that reads the records after
    // the run has to retain it first.
    static RecordingAction* create(float duration) {
        auto* a = new RecordingAction();
        a->initWithDuration(duration);
        a->autorelease();
        return a;
    }
    // A clone begins with empty records, so a test must run the very object it later inspects.
    RecordingAction* clone() const override { return create(_duration); }
    RecordingAction* reverse() const override { return create(_duration); }
    // The base call keeps the normal start behaviour; the override only counts. Composites restart
    // a member through this method, so starts equals the number of rounds begun.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        ++starts;
    }
    void update(float t) override { values.push_back(t); }

    std::vector<float> values;
    int starts = 0;
};

using IntervalActionTest = ActionsFixture;

TEST_F(IntervalActionTest, ProgressAdvancesByDtAndEndsAtExactlyOne) {
    Node* node = makeNode();
    auto* action = RecordingAction::create(0.25f);
    // The manager drops a finished action, and the records are read after that.
    action->retain();
    node->runAction(action);
    // Starting happens inside runAction, before any frame has passed.
    EXPECT_EQ(action->starts, 1);

    // 0.1 s frames: 0.4, 0.8, then clamped to 1.
    const int frames = runUntilIdle(node, 0.1f);
    // 0.1 / 0.25 = 0.4 and 0.2 / 0.25 = 0.8; the third frame would give 1.2 and is cut to 1.
    EXPECT_EQ(frames, 3);
    ASSERT_EQ(action->values.size(), 3u);
    EXPECT_NEAR(action->values[0], 0.4f, 1e-5f);
    EXPECT_NEAR(action->values[1], 0.8f, 1e-5f);
    EXPECT_EQ(action->values[2], 1.f);
    EXPECT_TRUE(action->isDone());
    // Elapsed time is not cut at the duration: it keeps the full 0.3 s although the action lasts
    // 0.25 s.
    EXPECT_NEAR(action->getElapsed(), 0.3f, 1e-5f);
    action->release();
}

TEST_F(IntervalActionTest, RoundingOfDtDoesNotCostAnExtraFrame) {
    // 0.1f three times is a hair below 0.3f; the action still ends on the third frame.
    Node* node = makeNode();
    auto* action = RecordingAction::create(0.3f);
    action->retain();
    node->runAction(action);
    // A fourth frame here would show as a visible hitch in chained animations, so both the frame
    // count and the number of updates are pinned.
    EXPECT_EQ(runUntilIdle(node, 0.1f), 3);
    ASSERT_EQ(action->values.size(), 3u);
    EXPECT_EQ(action->values.back(), 1.f);

    // And a one-second action at 60 frames per second takes 60 frames.
    auto* second = RecordingAction::create(1.f);
    second->retain();
    node->runAction(second);
    EXPECT_EQ(runUntilIdle(node), 60);
    EXPECT_EQ(second->values.back(), 1.f);
    action->release();
    second->release();
}

// With a duration of zero, progress cannot be elapsed time over duration. The first step reports 1
// directly, and the action is then finished after that single update.
TEST_F(IntervalActionTest, ZeroDurationCompletesOnItsFirstStep) {
    Node* node = makeNode();
    auto* action = RecordingAction::create(0.f);
    action->retain();
    node->runAction(action);
    EXPECT_FALSE(action->isDone()) << "not done before its first step";
    frame();
    ASSERT_EQ(action->values.size(), 1u);
    EXPECT_EQ(action->values[0], 1.f);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0u);
    action->release();
}

TEST_F(IntervalActionTest, ZeroDurationMoveToJumpsOnTheFirstFrame) {
    Node* node = makeNode();
    node->setPosition(5.f, 5.f);
    // The jump belongs to the first step and not to runAction, so code that reads the position
    // straight after queuing still sees the old one.
    node->runAction(MoveTo::create(0.f, Vec2(-40.f, 12.f)));
    EXPECT_EQ(node->getPosition(), Vec2(5.f, 5.f)) << "nothing happens before the first frame";
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(-40.f, 12.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

/// One action kind: how to set the node up, the action, and the exact end state.
struct EndStateCase {
    // Shown by SCOPED_TRACE, so a failure names its row.
    std::string name;
    // Must equal the duration used in make, because the expected number of frames is worked out
    // from it.
    float duration;
    std::function<void(Node*)> setUp;
    // A factory and not a ready action: actions are autoreleased, and the frames run for earlier
    // rows would drain the pool before a later row got its turn.
    std::function<Action*()> make;
    std::function<void(Node*)> expectEnd;
};

TEST_F(IntervalActionTest, EveryKindReachesItsExactEndStateInDurationFrames) {
    // Relative kinds start from the value set in setUp: MoveBy ends at 20 - 300 = -280 and ScaleBy
    // multiplies, 2 * 1.5 = 3. TintBy cuts each channel to 0..255, so 200 + 100 becomes 255 and 10
    // - 50 becomes 0, while 100 + 5 stays 105.
    const std::vector<EndStateCase> cases = {
        {"MoveTo (start far from the end, where a + (b - a) misses b)", 0.4f,
         [](Node* n) { n->setPosition(1000.3f, 0.7f); },
         [] { return MoveTo::create(0.4f, Vec2(0.1f, -123.456f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0.1f, -123.456f)); }},
        {"MoveBy", 0.5f, [](Node* n) { n->setPosition(10.f, 20.f); },
         [] { return MoveBy::create(0.5f, Vec2(0.f, -300.f)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10.f, -280.f)); }},
        {"ScaleTo", 0.5f, [](Node* n) { n->setScale(0.f); }, [] { return ScaleTo::create(0.5f, 1.f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.f);
             EXPECT_EQ(n->getScaleY(), 1.f);
         }},
        {"ScaleTo x y", 0.2f, [](Node* n) { n->setScale(1.f); }, [] { return ScaleTo::create(0.2f, 0.3f, 3.f); },
         [](Node* n) {
             EXPECT_EQ(n->getScaleX(), 0.3f);
             EXPECT_EQ(n->getScaleY(), 3.f);
         }},
        {"ScaleBy", 0.3f, [](Node* n) { n->setScale(2.f); }, [] { return ScaleBy::create(0.3f, 1.5f); },
         [](Node* n) { EXPECT_EQ(n->getScaleX(), 3.f); }},
        {"RotateBy 360 over 10 s", 10.f, [](Node* n) { n->setRotation(0.f); },
         [] { return RotateBy::create(10.f, 360.f); }, [](Node* n) { EXPECT_EQ(n->getRotation(), 360.f); }},
        {"RotateTo", 0.1f, [](Node* n) { n->setRotation(5.f); }, [] { return RotateTo::create(0.1f, -5.f); },
         [](Node* n) { EXPECT_EQ(n->getRotation(), -5.f); }},
        {"FadeTo", 0.3f, [](Node* n) { n->setOpacity(0); }, [] { return FadeTo::create(0.3f, 170); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 170); }},
        {"FadeTo 0", 0.15f, [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(0.15f, 0); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeIn", 0.2f, [](Node* n) { n->setOpacity(3); }, [] { return FadeIn::create(0.2f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", 0.5f, [](Node* n) { n->setOpacity(200); }, [] { return FadeOut::create(0.5f); },
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", 0.3f, [](Node* n) { n->setColor(Color3B(255, 255, 255)); },
         [] { return TintTo::create(0.3f, 98, 221, 251); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(98, 221, 251)); }},
        {"TintBy clamps", 0.3f, [](Node* n) { n->setColor(Color3B(200, 10, 100)); },
         [] { return TintBy::create(0.3f, 100, -50, 5); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 105)); }},
        {"SkewTo", 2.5f, [](Node* n) { n->setSkewX(0.f); }, [] { return SkewTo::create(2.5f, -13.f, 1.f); },
         [](Node* n) {
             EXPECT_EQ(n->getSkewX(), -13.f);
             EXPECT_EQ(n->getSkewY(), 1.f);
         }},
        {"SkewBy", 1.f, [](Node* n) { n->setSkewX(2.f); }, [] { return SkewBy::create(1.f, 3.f, -4.f); },
         [](Node* n) {
             // The x skew adds to the 2 from setUp, 2 + 3 = 5. The y skew was not set and starts
             // at 0, so it ends at -4.
             EXPECT_EQ(n->getSkewX(), 5.f);
             EXPECT_EQ(n->getSkewY(), -4.f);
         }},
        {"DelayTime", 1.3f, [](Node* n) { n->setPosition(1.f, 2.f); }, [] { return DelayTime::create(1.3f); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(1.f, 2.f)); }},
    };
    for (const EndStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row, so no state carries over from the one before.
        Node* node = makeNode();
        c.setUp(node);
        node->runAction(c.make());
        const int frames = runUntilIdle(node);
        // The durations in the table are whole numbers of frames, for example 0.4 * 60 = 24. The
        // small subtraction absorbs float error: a product a hair above 24 would otherwise round
        // up to 25.
        EXPECT_EQ(frames, static_cast<int>(std::ceil(c.duration * 60.f - 1e-3f)));
        c.expectEnd(node);
    }
}

TEST_F(IntervalActionTest, IntermediateValuesFollowTheProgress) {
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    node->setOpacity(0);
    node->runAction(MoveTo::create(1.f, Vec2(100.f, -50.f)));
    node->runAction(FadeTo::create(1.f, 200));
    node->runAction(RotateBy::create(1.f, 360.f));
    // A quarter of 1 s: x is 100 * 0.25 = 25, y is -12.5, opacity is 200 * 0.25 = 50 and rotation
    // is 90. Each action owns a different property, so none disturbs the others.
    frame(0.25f);
    EXPECT_NEAR(node->getPositionX(), 25.f, kPositionTolerance);
    EXPECT_NEAR(node->getPositionY(), -12.5f, kPositionTolerance);
    EXPECT_EQ(node->getOpacity(), 50);
    EXPECT_NEAR(node->getRotation(), 90.f, 1e-3f);
}

TEST_F(IntervalActionTest, RotateToTakesTheShortWayRound) {
    Node* node = makeNode();
    node->setRotation(350.f);
    node->runAction(RotateTo::create(1.f, 10.f));
    frame(0.5f);
    EXPECT_NEAR(node->getRotation(), 360.f, 1e-3f) << "350 -> 10 turns +20 degrees, not -340";
    frame(0.5f);
    // The turn continues past 360, to 350 + 20 = 370, so the angle is reduced before it is
    // compared with 10.
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.f), 10.f, 1e-3f);
}

TEST_F(IntervalActionTest, MoveToCapturesItsStartWhenItStarts) {
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    // Had the second move taken its start when the sequence was queued, at x = 0, then x would be
    // 50 halfway through it and not 100.
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(100.f, 0.f)), MoveTo::create(0.5f, Vec2(100.f, 100.f)),
                                     nullptr));
    frame(0.5f);
    frame(0.25f);
    EXPECT_NEAR(node->getPositionX(), 100.f, kPositionTolerance) << "starts from where the first move ended";
    EXPECT_NEAR(node->getPositionY(), 50.f, kPositionTolerance);
}

TEST_F(IntervalActionTest, ConcurrentMoveBysAddUp) {
    // A collected star bobs (relative moves) while it flies up by 100: both offsets count.
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    node->runAction(MoveBy::create(0.5f, Vec2(0.f, 10.f)));
    // Each move has to add its share to the position as it finds it. If each wrote its own start
    // plus offset, the later one would overwrite the earlier and y would end at 100 and not 110.
    node->runAction(MoveBy::create(0.5f, Vec2(0.f, 100.f)));
    runUntilIdle(node);
    EXPECT_NEAR(node->getPositionY(), 110.f, kPositionTolerance);
}

// --- Sequence -----------------------------------------------------------------------------

TEST_F(IntervalActionTest, SequenceOfZeroMoveThenTimedMoveEndsExactlyAtTheTarget) {
    // The backdrop's endless crossing: jump off the left edge, then cross in T seconds.
    Node* node = makeNode();
    node->setPosition(300.f, 40.f);
    // The zero-length jump adds nothing to the total, and the crossing has to take its start from
    // -30, after the jump, and not from 300.
    auto* sequence = Sequence::create(MoveTo::create(0.f, Vec2(-30.f, 40.f)), MoveTo::create(2.f, Vec2(414.f, 40.f)),
                                      nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 2.f);
    node->runAction(sequence);
    frame(0.5f);
    // The jump and a quarter of the crossing happen in the first frame.
    EXPECT_NEAR(node->getPositionX(), -30.f + 444.f * 0.25f, kPositionTolerance);
    // 1.5 s of the crossing are left, which is 90 frames at 1/60 s.
    const int frames = runUntilIdle(node);
    EXPECT_EQ(frames, 90);
    EXPECT_EQ(node->getPosition(), Vec2(414.f, 40.f));
}

TEST_F(IntervalActionTest, SequenceOfInstantActionsRunsAllInOneStepInOrder) {
    Node* node = makeNode();
    std::vector<int> calls;
    // Neither member takes time, so the sequence must not wait a frame between them, and must keep
    // their order.
    node->runAction(Sequence::create(CallFunc::create([&] { calls.push_back(1); }),
                                     CallFunc::create([&] { calls.push_back(2); }), nullptr));
    frame();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // One more frame shows that a finished sequence does not fire its calls again.
    frame();
    EXPECT_EQ(calls.size(), 2u) << "each call runs once";
}

TEST_F(IntervalActionTest, SequenceCarriesLeftoverTimeIntoTheNextMember) {
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    int calls = 0;
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(100.f, 0.f)), CallFunc::create([&] { ++calls; }),
                                     MoveBy::create(0.5f, Vec2(0.f, 100.f)), nullptr));
    // The first move is at 0.3 / 0.5 and the call behind it is still waiting.
    frame(0.3f);
    EXPECT_EQ(calls, 0);
    frame(0.3f);  // 0.6 s: the first move ended, the call fired, 0.1 s of the second move
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node->getPositionX(), 100.f, kPositionTolerance);
    // The 0.1 s left over is a fifth of the second move, so y is 100 * 0.2 = 20. Without the carry
    // it would still be 0 and the whole sequence would lag behind.
    EXPECT_NEAR(node->getPositionY(), 20.f, kPositionTolerance);
    frame(0.4f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node->getPositionY(), 100.f, kPositionTolerance);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(IntervalActionTest, SequenceCallFiresWhenTheDelayEnds) {
    Node* node = makeNode();
    // Stays at -1 if the call does not fire, so that failure looks different from a wrong frame.
    int frameOfCall = -1;
    int frameNumber = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { frameOfCall = frameNumber; }),
                                     nullptr));
    // The callback reads the loop variable through its reference, so it stores the number of the
    // frame in which it fires.
    for (frameNumber = 1; frameNumber <= 10; ++frameNumber) frame();
    EXPECT_EQ(frameOfCall, 6) << "0.1 s at 60 frames per second is six frames";
}

TEST_F(IntervalActionTest, SequenceFromVectorSkipsNullsAndAddsDurations) {
    // The argument-list form uses nullptr as its end mark. The vector form knows its size, so a
    // null in the middle is skipped and the move after it still counts: 0.2 + 0.3 = 0.5 s.
    auto* sequence = Sequence::create(
        std::vector<FiniteTimeAction*>{DelayTime::create(0.2f), nullptr, MoveBy::create(0.3f, Vec2(1.f, 0.f))});
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->getActions().size(), 2u);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 0.5f);
    // An empty list gives a real, zero-length action and not null, so callers can run the result
    // without a special case.
    auto* empty = Sequence::create(std::vector<FiniteTimeAction*>{});
    ASSERT_NE(empty, nullptr);
    Node* node = makeNode();
    node->runAction(empty);
    frame();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "an empty sequence ends at once";
}

TEST_F(IntervalActionTest, SequenceReverseRunsReversedMembersBackwards) {
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    auto* forward = Sequence::create(MoveBy::create(0.2f, Vec2(10.f, 0.f)), MoveBy::create(0.2f, Vec2(0.f, 5.f)),
                                     nullptr);
    forward->retain();  // frames drain the autorelease pool
    // A clone is run so that the original stays unstarted and can be reversed afterwards.
    node->runAction(forward->clone());
    runUntilIdle(node);
    EXPECT_NEAR(node->getPositionX(), 10.f, kPositionTolerance);
    EXPECT_NEAR(node->getPositionY(), 5.f, kPositionTolerance);
    node->runAction(forward->reverse());
    // The reversed order is (0, -5) and then (-10, 0). After 0.2 s only y has been undone; merely
    // negating the members in place would have moved x first.
    frame(0.2f);
    EXPECT_NEAR(node->getPositionY(), 0.f, kPositionTolerance) << "the last member is undone first";
    EXPECT_NEAR(node->getPositionX(), 10.f, kPositionTolerance);
    runUntilIdle(node);
    EXPECT_NEAR(node->getPositionX(), 0.f, kPositionTolerance);
    forward->release();
}

// --- Spawn --------------------------------------------------------------------------------

TEST_F(IntervalActionTest, SpawnRunsMembersTogetherForTheLongestDuration) {
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    node->setOpacity(255);
    int calls = 0;
    // Members last 0.5, 1 and 0 s, so the spawn lasts 1 s. The shorter ones finish early and must
    // keep their end state without running again.
    auto* spawn = Spawn::create(MoveTo::create(0.5f, Vec2(50.f, 0.f)), FadeTo::create(1.f, 0),
                                CallFunc::create([&] { ++calls; }), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    node->runAction(spawn);
    frame(0.5f);
    // The call takes no time and fires in the first step. It is checked again after the second
    // step to show that it is not repeated.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(50.f, 0.f));
    // The spawn counts as one action, not three, and it stays until its longest member ends.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frame(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// --- Repeat and RepeatForever -------------------------------------------------------------

TEST_F(IntervalActionTest, RepeatRunsItsActionNTimesAndEndsExactly) {
    Node* node = makeNode();
    node->setPosition(0.f, 0.f);
    int calls = 0;
    auto* repeat = Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(10.f, 0.f)), CallFunc::create([&] { ++calls; }), nullptr), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 0.3f);
    node->runAction(repeat);
    // 0.15 s covers the first round, with its call, and half of the second: 10 + 5 = 15.
    frame(0.15f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(node->getPositionX(), 15.f, kPositionTolerance);
    // Half a round and one full round remain, 0.15 s, so three frames of 0.05 s.
    const int frames = runUntilIdle(node, 0.05f);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->getPositionX(), 30.f, kPositionTolerance);
    frame();
    EXPECT_EQ(calls, 3);
}

TEST_F(IntervalActionTest, RepeatOfAnInstantActionRunsAllTimesInOneStep) {
    Node* node = makeNode();
    int calls = 0;
    // Rounds without length use up no time, so all five fit into the first step; the count is what
    // ends the loop.
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 5));
    frame();
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(IntervalActionTest, RepeatRestartsRelativeActionsFromWhereTheyEnded) {
    Node* node = makeNode();
    node->setRotation(0.f);
    // Each round has to begin from the angle the last one reached. Starting again from the
    // original 0 would leave the node at 90 and not at 4 * 90 = 360.
    node->runAction(Repeat::create(RotateBy::create(1.f, 90.f), 4));
    runUntilIdle(node, 0.1f);
    EXPECT_NEAR(node->getRotation(), 360.f, 1e-3f);
}

TEST_F(IntervalActionTest, RepeatForeverNeverEndsAndCarriesTimeOver) {
    Node* node = makeNode();
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++calls; }),
                                                           nullptr)));
    // Frames of 0.1 s do not line up with rounds of 0.25 s. If the leftover were dropped, each
    // round would take three frames and only three calls would fire, not four.
    for (int i = 0; i < 10; ++i) frame(0.1f);
    EXPECT_EQ(calls, 4) << "1 s holds four rounds of 0.25 s";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Four more rounds of 0.25 s pass inside this one frame, so the action has to loop within a
    // step.
    frame(1.f);
    EXPECT_EQ(calls, 8) << "a long frame runs every round it covers";
}

TEST_F(IntervalActionTest, RepeatForeverRotationKeepsTurning) {
    Node* node = makeNode();
    node->setRotation(0.f);
    node->runAction(RepeatForever::create(RotateBy::create(1.5f, 360.f)));
    // 3 s are two turns of 1.5 s. The angle keeps growing past 360 instead of wrapping, so 720 is
    // expected; the 45 frames after it are 0.75 s, half a turn. The tolerance is wider because
    // small float errors add up over many frames.
    for (int i = 0; i < 60 * 3; ++i) frame();
    EXPECT_NEAR(node->getRotation(), 720.f, 0.01f);
    for (int i = 0; i < 45; ++i) frame();
    EXPECT_NEAR(node->getRotation(), 720.f + 180.f, 0.01f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(IntervalActionTest, RepeatForeverOfAZeroDurationActionRunsOncePerFrame) {
    Node* node = makeNode();
    int calls = 0;
    // A round that takes no time can never use up the frame, so repeating until the time is spent
    // would not return. One round per frame is the rule here, unlike Repeat, whose count gives it
    // an end.
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }), nullptr)));
    frame();
    frame();
    frame();
    EXPECT_EQ(calls, 3);
}

TEST_F(IntervalActionTest, RepeatForeverSequenceOfSkewsLoopsThroughAllFour) {
    Node* node = makeNode();
    node->runAction(RepeatForever::create(Sequence::create(SkewTo::create(2.5f, -12.f, 1.f), SkewTo::create(2.5f, 12.f, -1.f),
                                                           SkewTo::create(4.5f, -17.f, 1.f), SkewTo::create(4.5f, 17.f, -1.f),
                                                           nullptr)));
    // Each frame is exactly as long as the member it completes, so the value read is that member's
    // own target and the next one has not yet moved it.
    frame(2.5f);
    EXPECT_EQ(node->getSkewX(), -12.f);
    frame(2.5f);
    EXPECT_EQ(node->getSkewX(), 12.f);
    frame(4.5f);
    EXPECT_EQ(node->getSkewX(), -17.f);
    frame(4.5f);
    EXPECT_EQ(node->getSkewX(), 17.f);
    // Half of the first member's 2.5 s: 17 + (-12 - 17) * 0.5 = 2.5. Its start is the 17 left by
    // the fourth member, not the initial skew.
    frame(1.25f);
    EXPECT_NEAR(node->getSkewX(), 2.5f, 1e-3f) << "the second round starts from 17 towards -12";
}

// --- subclassing --------------------------------------------------------------------------

TEST_F(IntervalActionTest, SubclassInsideSequenceAndRepeatEndsEachRunAtOne) {
    Node* node = makeNode();
    auto* recorder = RecordingAction::create(0.1f);
    recorder->retain();
    // Frames of 0.03 s straddle the round ends. The fourth frame reaches 0.12 s, so round one must
    // still receive its 1 before round two starts with the remaining 0.02 s.
    node->runAction(Repeat::create(recorder, 2));
    runUntilIdle(node, 0.03f);
    // Both starts land on this object, so Repeat restarts the action it was given and does not run
    // a copy.
    EXPECT_EQ(recorder->starts, 2);
    int ones = 0;
    // Exact equality is intended: a round that ended on 0.9999 would not count.
    for (float t : recorder->values) ones += t == 1.f ? 1 : 0;
    EXPECT_EQ(ones, 2) << "each round ends with update(1)";
    EXPECT_EQ(recorder->values.back(), 1.f);
    recorder->release();
}

// The base class cannot build an unknown subclass, so clone and reverse return null until they are
// overridden. Code that copies an action of unknown type has to allow for that.
TEST_F(IntervalActionTest, BaseCloneOfASubclassWithoutCloneIsNull) {
    class NoClone : public ActionInterval {
    public:
        NoClone() { initWithDuration(1.f); }
    };
    // Made with new and not handed to the autorelease pool, so the test owns the one reference and
    // releases it itself.
    auto* action = new NoClone();
    EXPECT_EQ(action->clone(), nullptr);
    EXPECT_EQ(action->reverse(), nullptr);
    action->release();
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
