/*
 * Drives a scroll view with injected touches and stepped frames, then checks its content offset,
 * its scheduled methods and the notifications it sent. Touches are given in frame pixels, with y
 * falling as the finger goes up, while offsets are in points; 30 pixels are 16 points. The first
 * move event past the threshold only starts a drag, so a drag of n such events moves the content n
 * − 1 times. Ending a touch may start coasting or a spring back, while cancelling it leaves the
 * content in place. The clipping tests read the scissor from a probe node at the moment it is
 * drawn.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/director/Device.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ClippingRectangleNode.h"

#include "Helpers/TableView/CustomScrollView.h"
#include "WidgetTestSupport.h"

using engine::Size;
using engine::Vec2;

namespace {

// In points; it absorbs float error from converting between pixels and points.
constexpr float kTolerance = 1e-3f;

/// Records the notifications, in order, as "scroll" and "zoom".
class RecordingScrollDelegate : public CustomScrollViewDelegate {
public:
    void scrollViewDidScroll(CustomScrollView*) override { calls.push_back("scroll"); }
    void scrollViewDidZoom(CustomScrollView*) override { calls.push_back("zoom"); }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls) n += c == what;
        return n;
    }
    // One list for both kinds, so that the order of a zoom and a scroll can be checked too.
    std::vector<std::string> calls;
};

/// A child of the content that notes the GL view's scissor while the frame is drawn.
class ScissorProbe : public engine::Node {
public:
    static ScissorProbe* create() {
        auto* probe = new ScissorProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    // The scissor is read inside the queued command, not here, because draw only adds the command
    // and the clip is in force when the renderer executes it.
    void draw(engine::Renderer* renderer, const engine::AffineTransform&, uint32_t) override {
        _command.init(_globalZOrder);
        _command.func = [this]() {
            engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
            seenEnabled = view->isScissorEnabled();
            seenRect = view->getScissorRect();
            ++draws;
        };
        renderer->addCommand(&_command);
    }
    bool seenEnabled = false;
    engine::Rect seenRect;
    // Lets a test make sure the probe was drawn before it trusts the values seen; their defaults
    // would otherwise look like a frame without clipping.
    int draws = 0;

private:
    // A member, since the renderer is handed its address and uses it after draw has returned.
    engine::CustomCommand _command;
};

/// A vertical view of 200 × 300 points at (50, 100) over content 200 × 1000 points, whose
/// offset runs from −700 (top end shown) to 0 (bottom end shown).
class CustomScrollViewTest : public widgettest::WidgetTest {
protected:
    static constexpr float kViewX = 50.f;
    static constexpr float kViewY = 100.f;
    static constexpr float kViewW = 200.f;
    static constexpr float kViewH = 300.f;
    static constexpr float kContentH = 1000.f;

    void SetUp() override {
        WidgetTest::SetUp();
        view = CustomScrollView::create(Size(kViewW, kViewH), nullptr);
        ASSERT_NE(view, nullptr);
        view->setDirection(CustomScrollView::DirectionVertical);
        view->setContentSize(Size(kViewW, kContentH));
        view->setPosition(Vec2(kViewX, kViewY));
        // The view is given the address of a fixture member, so the delegate has to outlive the
        // view's use of it.
        view->setDelegate(&delegate);
        scene->addChild(view);
    }

    Vec2 centre() const { return Vec2(kViewX + kViewW / 2, kViewY + kViewH / 2); }
    float offsetY() const { return view->getContentOffset().y; }
    // Coasting has no getter used here; it is recognised by its per-frame method being scheduled.
    bool coasting() const { return view->isScheduled(schedule_selector(CustomScrollView::deaccelerateScrolling)); }

    /// A finger stroke up the view from world y `fromY` to `toY` in 20-pixel move events,
    /// then cancelled (the content stays where the stroke left it).
    void strokeUp(intptr_t id, float fromY, float toY, float x = kViewX + kViewW / 2) {
        Vec2 at = px(x, fromY);
        input.touchBegin(id, at);
        // Stops short of toY rather than passing it. From 105 to 395 is 290 points or 543.75
        // pixels, which gives 27 moves of 20 pixels. No frame is stepped, so only the touch events
        // move the content.
        while (at.y - 20.f > px(x, toY).y) {
            at.y -= 20.f;
            input.touchMove(id, at);
        }
        input.touchCancel(id);
    }

    /// Touch down at the centre, then `moves` move events of `pixelsUp` frame pixels each
    /// (finger moving up the screen), one frame after each.
    void dragUp(int moves, float pixelsUp, intptr_t id = 0) {
        // The finger stays down at the end, so the caller has to end or cancel this touch id.
        Vec2 at = px(centre());
        input.touchBegin(id, at);
        for (int i = 0; i < moves; ++i) {
            at.y -= pixelsUp;
            input.touchMove(id, at);
            // A frame after each move lets the view take the drag frame by frame, so the last step
            // sets the speed of a fling.
            frames.step();
        }
    }

    CustomScrollView* view = nullptr;
    RecordingScrollDelegate delegate;
};

TEST_F(CustomScrollViewTest, DragBelowTheThresholdIsATapThatNeitherScrollsNorCoasts) {
    view->setContentOffset(Vec2(0.f, -300.f));
    delegate.calls.clear();

    // Thirty pixels in all, but every move event stays under 7/160 inch (7 pixels here).
    dragUp(10, 3.f);
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_FLOAT_EQ(offsetY(), -300.f);
    input.touchEnd(0);
    // Half a second, longer than the 0.4 s spring, so a coast or spring started by mistake would
    // show.
    frames.step(30);

    EXPECT_FALSE(coasting());
    EXPECT_EQ(view->getContainer()->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(offsetY(), -300.f);
    EXPECT_TRUE(delegate.calls.empty());
}

struct ThresholdCase {
    int dpi;
    float pixels;
    bool passes;
};

class CustomScrollViewThresholdTest : public CustomScrollViewTest,
                                      public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(CustomScrollViewThresholdTest, MoveThresholdIsAFractionOfAnInchOnTheDevice) {
    const ThresholdCase& c = GetParam();
    // Set before the touch begins. At 320 dpi even 13 pixels fall short, although 7.5 are enough
    // at 160 dpi.
    engine::Device::setDPI(c.dpi);
    view->setContentOffset(Vec2(0.f, -300.f));
    dragUp(1, c.pixels);
    EXPECT_EQ(view->isTouchMoved(), c.passes);
    // The event that passes the threshold moves nothing.
    EXPECT_FLOAT_EQ(offsetY(), -300.f);
    input.touchEnd(0);
}

// 0.04375 inch is 7 pixels at 160 dpi and 14 pixels at 320 dpi.
INSTANTIATE_TEST_SUITE_P(Densities, CustomScrollViewThresholdTest,
                         ::testing::Values(ThresholdCase{160, 6.5f, false}, ThresholdCase{160, 7.5f, true},
                                           ThresholdCase{320, 13.f, false}, ThresholdCase{320, 15.f, true}));

TEST_F(CustomScrollViewTest, DragMovesTheContentWithTheFingerAfterTheThreshold) {
    view->setContentOffset(Vec2(0.f, -300.f));
    delegate.calls.clear();

    dragUp(4, 30.f);  // the first event passes the threshold, three more move 16 points each
    EXPECT_TRUE(view->isTouchMoved());
    // 3 × 30 / 1.875 = 48 points, so the offset ends at −252.
    EXPECT_NEAR(offsetY(), -300.f + 3 * 30.f / kPixelsPerPoint, kTolerance);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0.f);
    EXPECT_EQ(delegate.count("scroll"), 4);  // the threshold event reports a move of nothing
    input.touchCancel(0);
}

TEST_F(CustomScrollViewTest, RubberBandHoldsContentPastAnEdgeAndNeverBeyondTheInset) {
    view->setContentOffset(Vec2(0.f, 10.f));  // already past the bottom end
    dragUp(2, 30.f);
    // Past the end the content follows at 0.4 of the finger's movement: the second event's 16
    // points become 6.4, giving 16.4.
    EXPECT_NEAR(offsetY(), 10.f + 0.4f * 16.f, kTolerance);
    input.touchCancel(0);

    // However often the finger strokes up the view, the content stops 0.9 of the view past the end.
    for (int i = 1; i <= 5; ++i) strokeUp(i, kViewY + 5.f, kViewY + kViewH - 5.f);
    EXPECT_FLOAT_EQ(offsetY(), 0.9f * kViewH);
}

TEST_F(CustomScrollViewTest, ReleasePastAnEdgeSpringsBackOverFourTenthsOfASecond) {
    view->setContentOffset(Vec2(0.f, -10.f));
    dragUp(6, 30.f);
    ASSERT_GT(offsetY(), 0.f);
    input.touchEnd(0);
    // Cleared after the release, so that only notifications from coasting and the spring are
    // counted below.
    delegate.calls.clear();

    frames.step(5);
    EXPECT_FALSE(coasting());  // a hard brake ends coasting quickly, then the spring starts
    frames.advance(0.45f);
    EXPECT_FLOAT_EQ(offsetY(), 0.f);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0.f);
    EXPECT_EQ(view->getContainer()->getNumberOfRunningActions(), 0u);
    // The spring of 0.4 s lasts 24 frames, so 20 leaves some slack.
    EXPECT_GE(delegate.count("scroll"), 20);  // every frame of the spring is reported
}

TEST_F(CustomScrollViewTest, FlingCoastsGlidingFivePercentAFrameAndStops) {
    // Low enough that the whole fling stays in range: the drag adds 48 points and coasting about
    // 300, which ends near −300.
    view->setContentOffset(Vec2(0.f, -650.f));
    dragUp(4, 30.f);  // last step: 16 points
    float released = offsetY();
    input.touchEnd(0);

    frames.step();
    EXPECT_TRUE(coasting());
    // The first frame after the release repeats the last drag step in full; the slowing starts
    // with the next one.
    EXPECT_NEAR(offsetY() - released, 16.f, kTolerance);
    float previous = offsetY();
    frames.step();
    EXPECT_NEAR(offsetY() - previous, 16.f * 0.95f, kTolerance);

    ASSERT_TRUE(frames.runUntil([&] { return !coasting(); }, 120));
    float stopped = offsetY();
    // 16 × (1 + 0.95 + 0.95² + …) until the step falls to a point: about 300 points.
    EXPECT_NEAR(stopped - released, 16.f * (1.f - std::pow(0.95f, 55.f)) / 0.05f, 2.f);
    frames.step(30);
    EXPECT_FLOAT_EQ(offsetY(), stopped);  // in range: nothing springs back
}

TEST_F(CustomScrollViewTest, FlingPastAnEdgeBrakesHardThenSpringsBack) {
    view->setContentOffset(Vec2(0.f, -100.f));
    // The first event only passes the threshold and the next three reach −4, so the last one
    // carries the content over the end at 0.
    dragUp(5, 60.f);  // 32 points a step
    input.touchEnd(0);

    float maxSeen = offsetY();
    ASSERT_TRUE(frames.runUntil([&] {
        // Sampled in the condition, once a frame, because the furthest point is reached during the
        // coast and is gone once the spring has run.
        maxSeen = std::max(maxSeen, offsetY());
        return !coasting();
    }, 120));
    // The fling must visibly overshoot, by more than 45 points, yet stay within the 270-point
    // inset.
    EXPECT_GT(maxSeen, 0.15f * kViewH);
    EXPECT_LE(maxSeen, 0.9f * kViewH);
    frames.advance(0.5f);
    EXPECT_FLOAT_EQ(offsetY(), 0.f);
}

TEST_F(CustomScrollViewTest, CancelledTouchLeavesContentWhereItIs) {
    view->setContentOffset(Vec2(0.f, 0.f));
    dragUp(4, 30.f);
    float left = offsetY();
    ASSERT_GT(left, 0.f);
    input.touchCancel(0);
    // 40 frames outlast the 24 of a spring, so an unchanged offset shows that a cancel starts
    // neither coasting nor a spring.
    frames.step(40);
    EXPECT_FALSE(coasting());
    EXPECT_FLOAT_EQ(offsetY(), left);
}

TEST_F(CustomScrollViewTest, NewTouchStopsCoasting) {
    view->setContentOffset(Vec2(0.f, -650.f));
    dragUp(4, 30.f);
    input.touchEnd(0);
    frames.step(3);
    ASSERT_TRUE(coasting());
    input.touchBegin(1, px(centre()));
    // One frame passes before the check, so it holds whether the touch itself or the next coasting
    // step ends the schedule.
    frames.step();
    EXPECT_FALSE(coasting());
    float held = offsetY();
    frames.step(10);
    EXPECT_FLOAT_EQ(offsetY(), held);
    input.touchEnd(1);
}

TEST_F(CustomScrollViewTest, TouchesOutsideTheViewOrOnAHiddenViewAreRefused) {
    view->setContentOffset(Vec2(0.f, -300.f));
    // 5 points to the right of the view's edge at x = 250. The move of 90 points would be far past
    // the threshold had the touch been accepted.
    input.touchBegin(0, px(kViewX + kViewW + 5.f, kViewY + 10.f));
    input.touchMove(0, px(kViewX + kViewW + 5.f, kViewY + 100.f));
    input.touchEnd(0);
    EXPECT_FLOAT_EQ(offsetY(), -300.f);

    view->setVisible(false);
    dragUp(4, 30.f);
    input.touchEnd(0);
    EXPECT_FLOAT_EQ(offsetY(), -300.f);
}

TEST_F(CustomScrollViewTest, ViewHiddenDuringADragStillLetsGoOfTheTouch) {
    view->setContentOffset(Vec2(0.f, -300.f));
    dragUp(3, 30.f);
    view->setVisible(false);
    // The end of a touch that was accepted must still be handled while the view is hidden;
    // otherwise the view would go on holding a finger that has left.
    input.touchEnd(0);
    EXPECT_FALSE(view->isTouchMoved());
    frames.step(5);
    EXPECT_FALSE(coasting());

    view->setVisible(true);
    float before = offsetY();
    dragUp(3, 30.f, 1);
    // The second drag uses another id. Were the first touch still held, this finger could be taken
    // for the second of a pinch; instead one event passes the threshold and two move 16 points
    // each.
    EXPECT_NEAR(offsetY() - before, 2 * 16.f, kTolerance);
    input.touchEnd(1);
}

TEST_F(CustomScrollViewTest, PinchReportsZoomThenScrollButTheScaleStaysOne) {
    view->setContentOffset(Vec2(0.f, -300.f));
    delegate.calls.clear();
    input.touchBegin(0, px(centre() - Vec2(30.f, 0.f)));
    input.touchBegin(1, px(centre() + Vec2(30.f, 0.f)));
    // The distance between the fingers grows from 60 to 90 points, a ratio of 1.5, yet the scale
    // must stay 1.
    input.touchMove(1, px(centre() + Vec2(60.f, 0.f)));

    ASSERT_GE(delegate.calls.size(), 2u);
    EXPECT_EQ(delegate.calls[0], "zoom");
    EXPECT_EQ(delegate.calls[1], "scroll");
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.f);
    EXPECT_FLOAT_EQ(offsetY(), -300.f);
    input.touchEnd(0);
    input.touchEnd(1);
}

TEST_F(CustomScrollViewTest, PinchFromOnePointKeepsAValidScale) {
    // Both fingers start at the same point, so the starting distance is 0 and a plain ratio would
    // divide by it. The offset is checked as well, since a bad scale could spread into it.
    input.touchBegin(0, px(centre()));
    input.touchBegin(1, px(centre()));
    input.touchMove(1, px(centre() + Vec2(40.f, 0.f)));
    EXPECT_FLOAT_EQ(view->getZoomScale(), 1.f);
    EXPECT_TRUE(std::isfinite(view->getContentOffset().x));
    EXPECT_TRUE(std::isfinite(view->getContentOffset().y));
    input.touchEnd(0);
    input.touchEnd(1);
}

TEST_F(CustomScrollViewTest, ShortContentSettlesAtTheTopLeft) {
    // Both directions, so that x is put back too and not only y.
    view->setDirection(CustomScrollView::DirectionBoth);
    view->setContentSize(Size(120.f, 100.f));
    view->setContentOffset(Vec2(-30.f, 0.f));
    view->relocateContainer(false);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0.f);
    // y runs upward, so content of 100 points touches the top of the 300-point view at offset 300
    // − 100 = 200, and not at 0.
    EXPECT_FLOAT_EQ(offsetY(), kViewH - 100.f);

    delegate.calls.clear();
    view->relocateContainer(false);  // already in place: no notification
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(CustomScrollViewTest, InsetsFollowTheContentSizeNotTheViewSize) {
    // Changing the view size alone leaves the insets as they were; they are worked out again when
    // the content size is set, as the second half shows.
    view->setViewSize(Size(kViewW, 100.f));
    view->setContentOffset(Vec2(0.f, 0.f));
    // Still the insets of the 300-point view: the content stops 270 points past the end.
    for (int i = 0; i < 16; ++i) strokeUp(i, kViewY + 5.f, kViewY + 95.f);
    EXPECT_FLOAT_EQ(offsetY(), 0.9f * kViewH);

    // The size is the same as before; setting it again is what refreshes the insets, to 0.9 × 100
    // = 90 points.
    view->setContentSize(Size(kViewW, kContentH));
    view->setContentOffset(Vec2(0.f, 0.f));
    for (int i = 0; i < 16; ++i) strokeUp(i, kViewY + 5.f, kViewY + 95.f);
    EXPECT_FLOAT_EQ(offsetY(), 0.9f * 100.f);
}

TEST_F(CustomScrollViewTest, AnimatedOffsetMovesOverFourTenthsOfASecondAndReportsTheEnd) {
    delegate.calls.clear();
    view->setContentOffset(Vec2(0.f, -500.f), true);
    frames.step();
    // After one frame the offset is strictly between start and target, so the move is neither a
    // jump nor still waiting to begin.
    EXPECT_LT(offsetY(), 0.f);
    EXPECT_GT(offsetY(), -500.f);
    frames.advance(0.4f);
    EXPECT_FLOAT_EQ(offsetY(), -500.f);
    EXPECT_FALSE(view->isScheduled(schedule_selector(CustomScrollView::performedAnimatedScroll)));
    size_t reported = delegate.calls.size();
    EXPECT_GE(reported, 20u);
    frames.step(5);
    // Once the reporting method is unscheduled, further frames must add no notifications.
    EXPECT_EQ(delegate.calls.size(), reported);
}

TEST_F(CustomScrollViewTest, OtherChildrenGoIntoTheContainer) {
    auto* item = engine::Node::create();
    view->addChild(item, 3, 42);
    EXPECT_EQ(item->getParent(), view->getContainer());
    EXPECT_EQ(item->getLocalZOrder(), 3);
    EXPECT_EQ(item->getTag(), 42);
    auto* named = engine::Node::create();
    view->addChild(named, 0, std::string("row"));
    EXPECT_EQ(view->getContainer()->getChildByName("row"), named);
    // The view's own child list holds the container alone; both items, added by tag and by name,
    // went into the container.
    EXPECT_EQ(view->getChildrenCount(), 1u);
}

TEST_F(CustomScrollViewTest, ClipsItsChildrenToTheViewAndRestoresTheScissor) {
    auto* probe = ScissorProbe::create();
    view->addChild(probe);
    frames.step();
    ASSERT_EQ(probe->draws, 1);
    EXPECT_TRUE(probe->seenEnabled);
    EXPECT_EQ(probe->seenRect, engine::Rect(kViewX, kViewY, kViewW, kViewH));
    // After the frame the scissor is off again, so nodes drawn later are not cut to this view.
    EXPECT_FALSE(engine::Director::getInstance()->getOpenGLView()->isScissorEnabled());

    view->setClippingToBounds(false);
    frames.step();
    EXPECT_FALSE(probe->seenEnabled);
}

TEST_F(CustomScrollViewTest, NestedClippingIntersectsTheOuterScissor) {
    view->removeFromParent();
    auto* outer = engine::ClippingRectangleNode::create(engine::Rect(0.f, 0.f, 150.f, 250.f));
    scene->addChild(outer);
    outer->addChild(view);
    auto* probe = ScissorProbe::create();
    view->addChild(probe);
    frames.step();
    ASSERT_EQ(probe->draws, 1);
    EXPECT_TRUE(probe->seenEnabled);
    // The view covers (50, 100) to (250, 400) and the outer clip (0, 0) to (150, 250). They share
    // (50, 100) to (150, 250), a rectangle of 100 × 150.
    EXPECT_EQ(probe->seenRect, engine::Rect(kViewX, kViewY, 150.f - kViewX, 250.f - kViewY));
    EXPECT_FALSE(engine::Director::getInstance()->getOpenGLView()->isScissorEnabled());
}

TEST_F(CustomScrollViewTest, ViewRectFollowsScaledAndFlippedAncestors) {
    view->removeFromParent();
    auto* holder = engine::Node::create();
    // The negative y scale turns the view's span of 100 to 400 into −100 to −400. The rectangle
    // must still have a positive height, so its origin is the lower edge, −400.
    holder->setScale(2.f, -1.f);
    scene->addChild(holder);
    holder->addChild(view);
    engine::Rect rect = view->getViewRect();
    EXPECT_FLOAT_EQ(rect.size.width, 2.f * kViewW);
    EXPECT_FLOAT_EQ(rect.size.height, kViewH);
    EXPECT_FLOAT_EQ(rect.origin.x, 2.f * kViewX);
    EXPECT_FLOAT_EQ(rect.origin.y, -kViewY - kViewH);
}

TEST_F(CustomScrollViewTest, NodeVisibilityFollowsTheOffset) {
    auto* low = engine::Node::create();
    low->setContentSize(Size(50.f, 50.f));
    low->setPosition(Vec2(10.f, 100.f));
    view->addChild(low);
    auto* high = engine::Node::create();
    high->setContentSize(Size(50.f, 50.f));
    high->setPosition(Vec2(10.f, 900.f));
    view->addChild(high);

    // At offset 0 the view shows content from y = 0 to 300, which holds the node at 100 to 150. At
    // −700 it shows 700 to 1000, which holds the one at 900 to 950.
    view->setContentOffset(Vec2::ZERO);
    EXPECT_TRUE(view->isNodeVisible(low));
    EXPECT_FALSE(view->isNodeVisible(high));
    view->setContentOffset(Vec2(0.f, -700.f));
    EXPECT_FALSE(view->isNodeVisible(low));
    EXPECT_TRUE(view->isNodeVisible(high));
}

TEST_F(CustomScrollViewTest, TouchCanBeSwitchedOffAndOn) {
    view->setContentOffset(Vec2(0.f, -300.f));
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isTouchEnabled());
    dragUp(4, 30.f);
    input.touchEnd(0);
    EXPECT_FLOAT_EQ(offsetY(), -300.f);

    view->setTouchEnabled(true);
    // The same drag that was ignored above now moves the content, so switching touch off did not
    // leave the view unable to take touches.
    dragUp(4, 30.f, 1);
    EXPECT_GT(offsetY(), -300.f);
    input.touchCancel(1);
}

}  // namespace
