/*
 * Tests easing wrappers and the value tween, first as plain curves, then on nodes. The curve tests
 * call ease(t) directly and compare it with hand-computed values, so no frame is involved. The
 * node tests pass the action to runAction, advance time with frame() and read the node back.
 * Interior values are compared within a tolerance, but a finite action must end on exactly its
 * target value.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ActionTestSupport.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionTween.h"

namespace engine {
namespace testing_actions {
namespace {

constexpr float kCurveTolerance = 1e-5f;

// One row of the curve table. make wraps the inner action it is handed, so each row can fix its
// own curve and parameter behind one signature.
struct EaseCase {
    std::string name;
    std::function<ActionEase*(ActionInterval*)> make;
    float atHalf;  // the curve's value at t = 0.5
};

TEST(EaseCurves, EveryCurveStartsAtZeroEndsAtExactlyOneAndBendsAsItShould) {
    const float pi = 3.14159265358979f;
    // EaseIn 2 gives 0.5^2 = 0.25. The elastic rows shift the phase by a quarter of the period,
    // 0.5 / 4 = 0.125: out gives 2^-5 * sin(1.5 pi) + 1 = 0.96875, in gives -2^-5 * sin(-2.5 pi) =
    // 0.03125.
    const std::vector<EaseCase> cases = {
        {"EaseIn 2", [](ActionInterval* a) { return EaseIn::create(a, 2.f); }, 0.25f},
        {"EaseOut 0.7", [](ActionInterval* a) { return EaseOut::create(a, 0.7f); }, std::pow(0.5f, 1.f / 0.7f)},
        {"EaseInOut 0.5", [](ActionInterval* a) { return EaseInOut::create(a, 0.5f); }, 0.5f},
        {"EaseCubicActionInOut", [](ActionInterval* a) { return EaseCubicActionInOut::create(a); }, 0.5f},
        {"EaseElasticOut 0.5", [](ActionInterval* a) { return EaseElasticOut::create(a, 0.5f); },
         std::pow(2.f, -5.f) * std::sin((0.5f - 0.125f) * 2.f * pi / 0.5f) + 1.f},
        {"EaseElasticIn 0.5", [](ActionInterval* a) { return EaseElasticIn::create(a, 0.5f); },
         -std::pow(2.f, -5.f) * std::sin((-0.5f - 0.125f) * 2.f * pi / 0.5f)},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActionEase* ease = c.make(DelayTime::create(1.f));
        ASSERT_NE(ease, nullptr);
        EXPECT_FLOAT_EQ(ease->getDuration(), 1.f);
        // Compared exactly, since an error at t = 1 would leave a finished node beside its target.
        EXPECT_EQ(ease->ease(0.f), 0.f);
        EXPECT_EQ(ease->ease(1.f), 1.f);
        EXPECT_NEAR(ease->ease(0.5f), c.atHalf, kCurveTolerance);
        ASSERT_NE(ease->clone(), nullptr);
    }
}

TEST(EaseCurves, InOutCurvesAreSymmetric) {
    ActionEase* inOut = EaseInOut::create(DelayTime::create(1.f), 0.5f);
    ActionEase* cubic = EaseCubicActionInOut::create(DelayTime::create(1.f));
    // The curves mirror about (0.5, 0.5), so the values at t and 1 - t, such as 0.1 and 0.9, sum
    // to 1.
    for (float t : {0.1f, 0.25f, 0.4f}) {
        EXPECT_NEAR(inOut->ease(t) + inOut->ease(1.f - t), 1.f, kCurveTolerance) << t;
        EXPECT_NEAR(cubic->ease(t) + cubic->ease(1.f - t), 1.f, kCurveTolerance) << t;
    }
    // (2 * 0.25)^3 / 2 = 0.0625; symmetry alone would also accept a straight line.
    EXPECT_NEAR(cubic->ease(0.25f), 0.0625f, kCurveTolerance);
}

TEST(EaseCurves, ElasticOutOvershootsBeforeSettling) {
    ActionEase* elastic = EaseElasticOut::create(DelayTime::create(1.f), 0.3f);
    float highest = 0.f;
    // Samples stop at 0.99 because the curve is exactly 1 at the end and cannot show an overshoot
    // there.
    for (int i = 1; i < 100; ++i) highest = std::max(highest, elastic->ease(i / 100.f));
    EXPECT_GT(highest, 1.f);
}

// Without an inner action the factory returns null, not a wrapper around nothing.
TEST(EaseCurves, NullInnerActionGivesNull) {
    EXPECT_EQ(EaseOut::create(nullptr, 0.7f), nullptr);
    EXPECT_EQ(EaseElasticOut::create(nullptr), nullptr);
    EXPECT_EQ(EaseCubicActionInOut::create(nullptr), nullptr);
}

using EasedActionTest = ActionsFixture;

TEST_F(EasedActionTest, EasedActionsLandExactlyOnTheirTargets) {
    Node* node = makeNode();
    node->setScale(0.f);
    node->setPosition(0.f, 0.f);
    // The two actions touch different properties, so they run side by side; the loop below lasts
    // until the longer one, the 0.5 s scale, is gone.
    node->runAction(EaseElasticOut::create(ScaleTo::create(0.5f, 1.f), 0.5f));
    node->runAction(EaseOut::create(MoveTo::create(0.3f, Vec2(-88.f, 7.f)), 0.7f));
    float highestScale = 0.f;
    while (node->getNumberOfRunningActions() > 0) {
        frame();
        highestScale = std::max(highestScale, node->getScaleX());
    }
    EXPECT_GT(highestScale, 1.f) << "the pop-in overshoots";
    EXPECT_EQ(node->getScaleX(), 1.f);
    EXPECT_EQ(node->getPosition(), Vec2(-88.f, 7.f));
}

TEST_F(EasedActionTest, EasedSequenceRepeatedForeverBobsBetweenTwoHeights) {
    // The star's bob: up 10 and down 10 over 0.5 s each, eased in and out, for ever.
    Node* node = makeNode();
    node->setPosition(0.f, 100.f);
    // The ease wraps the whole up-and-down sequence. Its curve maps 0.5 to 0.5, where the first
    // move hands over to the second, so the peak of 110 falls in the middle of each 1 s round.
    node->runAction(RepeatForever::create(EaseInOut::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(0.f, 10.f)), MoveBy::create(0.5f, Vec2(0.f, -10.f)), nullptr), 0.5f)));
    float lowest = 1000.f, highest = -1000.f;
    // 180 frames at 1/60 s are 3 s, three rounds.
    for (int i = 0; i < 180; ++i) {
        frame();
        lowest = std::min(lowest, node->getPositionY());
        highest = std::max(highest, node->getPositionY());
    }
    EXPECT_NEAR(lowest, 100.f, 1e-3f);
    EXPECT_NEAR(highest, 110.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 100.f, 1e-3f) << "three whole rounds end where they began";
}

TEST_F(EasedActionTest, CubicZoomThenCallback) {
    Node* node = makeNode();
    node->setScale(0.3f);
    bool zoomed = false;
    node->runAction(Sequence::create(EaseCubicActionInOut::create(ScaleTo::create(0.5f, 1.2f)),
                                     CallFunc::create([&] { zoomed = node->getScaleX() == 1.2f; }), nullptr));
    // Half of 0.5 s eases to 0.5, so the scale is 0.3 + 0.5 * (1.2 - 0.3) = 0.75.
    frame(0.25f);
    EXPECT_NEAR(node->getScaleX(), 0.75f, 1e-4f) << "halfway in time is halfway in scale";
    frame(0.25f);
    EXPECT_TRUE(zoomed) << "the call sees the final scale";
}

// --- ActionTween --------------------------------------------------------------------------

/// A node that takes tweened values, like a scroll view's zoom.
class TweenedNode : public Node, public ActionTweenDelegate {
public:
    CREATE_FUNC(TweenedNode)
    void updateTweenAction(float value, const std::string& key) override {
        values.push_back(value);
        keys.push_back(key);
    }
    std::vector<float> values;
    std::vector<std::string> keys;
};

// Steps of 0.1 s over 0.4 s give 1 - 0.5 * 0.25 = 0.875 first. The starting value 1 is not
// reported, hence four values and not five.
TEST_F(EasedActionTest, TweenCallsTheDelegateFromFromToTo) {
    auto* node = makeNode<TweenedNode>();
    node->runAction(ActionTween::create(0.4f, "zoomScale", 1.f, 0.5f));
    runUntilIdle(node, 0.1f);
    ASSERT_EQ(node->values.size(), 4u);
    EXPECT_NEAR(node->values[0], 0.875f, 1e-5f);
    EXPECT_NEAR(node->values[1], 0.75f, 1e-5f);
    EXPECT_NEAR(node->values[2], 0.625f, 1e-5f);
    EXPECT_EQ(node->values[3], 0.5f);
    for (const std::string& key : node->keys) EXPECT_EQ(key, "zoomScale");
}

TEST_F(EasedActionTest, TweenReverseGoesBack) {
    auto* node = makeNode<TweenedNode>();
    // Reversing swaps the ends, so the run goes from 4 to 2 and passes 3 halfway.
    node->runAction(ActionTween::create(0.2f, "k", 2.f, 4.f)->reverse());
    runUntilIdle(node, 0.1f);
    ASSERT_EQ(node->values.size(), 2u);
    EXPECT_NEAR(node->values[0], 3.f, 1e-5f);
    EXPECT_EQ(node->values[1], 2.f);
}

}  // namespace
}  // namespace testing_actions
}  // namespace engine
