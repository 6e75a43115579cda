/*
 * Feeds finger movements to a SwipeGestureRecognizer placed in a layer and records each swipe it
 * reports. The helper swipe turns two points and a duration into touches, moving the engine clock
 * by hand so that time limits can be tested exactly. The callback set in SetUp stores direction
 * and starting point in seen, which the tests then examine. A table of cases covers distance, time
 * and enabled directions; the remaining tests cover the frame, a second finger and a scroll view
 * beneath.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Clock.h"
#include "engine/scene/Layer.h"

#include "Helpers/Swipe.h"
#include "Helpers/SwipeGestureRecognizer.h"
#include "Helpers/TableView/CustomScrollView.h"
#include "WidgetTestSupport.h"

using engine::Vec2;

namespace {

// Plain copies of the values, so a test can look at them after the callback has returned.
struct Seen {
    int direction;
    Vec2 location;
};

/// A screen layer of 300 × 400 points at (40, 50) with a recogniser over it.
class SwipeGestureRecognizerTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        screen = engine::Layer::create();
        screen->setContentSize(engine::Size(300.f, 400.f));
        screen->setPosition(Vec2(40.f, 50.f));
        scene->addChild(screen);
        recognizer = SwipeGestureRecognizer::create();
        ASSERT_NE(recognizer, nullptr);
        // The callback receives a general Ref and has to cast it. A failed assertion in here
        // leaves only the callback, so the test goes on with nothing recorded.
        recognizer->setCallback([this](engine::Ref* gesture) {
            auto* swipe = dynamic_cast<Swipe*>(gesture);
            ASSERT_NE(swipe, nullptr);
            seen.push_back({swipe->getDirection(), swipe->getLocation()});
        });
        // Directions are bit flags joined with OR; vertical swipes stay disabled unless a test
        // sets another mask.
        recognizer->setDirection(SwipeGestureRecognizerDirectionRight | SwipeGestureRecognizerDirectionLeft);
        screen->addChild(recognizer);
    }

    /// One finger from `from` to `to` (world points), lifted `ms` milliseconds after it went down.
    void swipe(const Vec2& from, const Vec2& to, int64_t ms, intptr_t id = 0) {
        input.touchBegin(id, px(from));
        engine::Clock::advance(ms / 2);
        input.touchMove(id, px((from + to) * 0.5f));
        // Subtracting the first half keeps odd durations whole: 1501 is split into 750 and 751.
        engine::Clock::advance(ms - ms / 2);
        input.touchEnd(id, px(to));
    }

    engine::Layer* screen = nullptr;
    SwipeGestureRecognizer* recognizer = nullptr;
    std::vector<Seen> seen;
};

TEST_F(SwipeGestureRecognizerTest, TakesTheParentsBoxAsItsFrame) {
    // The frame is in world points and covers x 40 to 340 and y 50 to 450.
    EXPECT_EQ(recognizer->getFrame(), engine::Rect(40.f, 50.f, 300.f, 400.f));
    EXPECT_EQ(recognizer->getContentSize(), engine::Size(300.f, 400.f));
    EXPECT_EQ(recognizer->getPosition(), Vec2(40.f, 50.f));
}

TEST_F(SwipeGestureRecognizerTest, LeftSwipeGivesOneSwipeAtItsStartingPoint) {
    swipe(Vec2(250.f, 200.f), Vec2(150.f, 200.f), 300);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].direction, SwipeGestureRecognizerDirectionLeft);
    // A tolerance is needed because the point is converted to pixels and back. The location is
    // where the finger went down, not where it was lifted.
    EXPECT_NEAR(seen[0].location.x, 250.f, 0.01f);
    EXPECT_NEAR(seen[0].location.y, 200.f, 0.01f);
}

struct SwipeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    Vec2 move;  // end − start, points
    int64_t ms;
    int mask;
    int expected;  // 0: nothing recognised
};

class SwipeCaseTest : public SwipeGestureRecognizerTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeCaseTest, RecognisesByDistanceTimeAndDirection) {
    const SwipeCase& c = GetParam();
    // Replaces the mask from SetUp with that of the case.
    recognizer->setDirection(c.mask);
    // The start leaves room for each move in the table: even (70, 200) ends at (220, 350), inside
    // the frame, so no case fails for leaving it.
    Vec2 start(150.f, 150.f);
    swipe(start, start + c.move, c.ms);
    if (c.expected == 0) {
        EXPECT_TRUE(seen.empty());
    } else {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].direction, c.expected);
    }
}

constexpr int kLeftRight = SwipeGestureRecognizerDirectionRight | SwipeGestureRecognizerDirectionLeft;
// For the cases that need up and down enabled as well.
constexpr int kAll = 15;

// The limits lie between 59 and 60.5 points along one axis and between 1500 and 1501 milliseconds.
// The horizontal axis is judged first: (70, 200) counts as right although it rises further, and
// with only up enabled it gives nothing, as there is no fallback to the vertical. Length alone is
// not enough either: (50, 50) is about 70.7 long, but neither axis reaches the limit.
INSTANTIATE_TEST_SUITE_P(
    Swipes, SwipeCaseTest,
    ::testing::Values(SwipeCase{"Right", Vec2(100.f, 0.f), 300, kLeftRight, SwipeGestureRecognizerDirectionRight},
                      SwipeCase{"SixtyPoints", Vec2(60.5f, 0.f), 300, kLeftRight, SwipeGestureRecognizerDirectionRight},
                      SwipeCase{"FiftyNinePoints", Vec2(-59.f, 0.f), 300, kLeftRight, 0},
                      SwipeCase{"JustInTime", Vec2(-100.f, 0.f), 1500, kLeftRight, SwipeGestureRecognizerDirectionLeft},
                      SwipeCase{"TooSlow", Vec2(-100.f, 0.f), 1501, kLeftRight, 0},
                      SwipeCase{"UpNotEnabled", Vec2(0.f, 100.f), 300, kLeftRight, 0},
                      SwipeCase{"Up", Vec2(0.f, 100.f), 300, kAll, SwipeGestureRecognizerDirectionUp},
                      SwipeCase{"Down", Vec2(0.f, -100.f), 300, kAll, SwipeGestureRecognizerDirectionDown},
                      SwipeCase{"DiagonalCountsAsHorizontal", Vec2(70.f, 200.f), 300, kLeftRight,
                                SwipeGestureRecognizerDirectionRight},
                      SwipeCase{"DiagonalWithOnlyUpEnabled", Vec2(70.f, 200.f), 300, SwipeGestureRecognizerDirectionUp,
                                0},
                      SwipeCase{"LongButNeitherAxisReachesSixty", Vec2(50.f, 50.f), 300, kAll, 0},
                      SwipeCase{"NothingEnabled", Vec2(100.f, 0.f), 300, 0, 0}),
    [](const ::testing::TestParamInfo<SwipeCase>& info) { return std::string(info.param.name); });

TEST_F(SwipeGestureRecognizerTest, SwipeThatStartsOrEndsOutsideTheFrameGivesNothing) {
    // x 20 lies left of the frame's edge at 40, and x 360 below lies beyond its right edge at 340.
    // Both moves are long and quick enough, so only the frame can rule them out.
    swipe(Vec2(20.f, 200.f), Vec2(150.f, 200.f), 300);  // starts left of the layer
    swipe(Vec2(150.f, 200.f), Vec2(360.f, 200.f), 300);  // ends right of it
    EXPECT_TRUE(seen.empty());
    // A refused swipe must not leave the recogniser holding on to an old touch.
    swipe(Vec2(150.f, 200.f), Vec2(300.f, 200.f), 300);  // still recognises afterwards
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(SwipeGestureRecognizerTest, SecondFingerIsRefusedAndTheFirstSwipeStillCounts) {
    input.touchBegin(0, px(250.f, 200.f));
    input.touchBegin(1, px(100.f, 300.f));
    engine::Clock::advance(100);
    // 150 points to the right in 100 milliseconds would qualify, so a wrongly tracked finger would
    // appear as a second entry.
    input.touchEnd(1, px(250.f, 300.f));  // a swipe of its own, but it was never tracked
    // Neither finger sends a move; the distance is taken from the point of the lift, here 130
    // points to the left.
    input.touchEnd(0, px(120.f, 200.f));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].direction, SwipeGestureRecognizerDirectionLeft);
    EXPECT_NEAR(seen[0].location.x, 250.f, 0.01f);
}

TEST_F(SwipeGestureRecognizerTest, TouchesStillReachTheListUnderneath) {
    // Only the recogniser created below may report, or the count at the end would mix the two.
    recognizer->removeFromParent();
    auto* list = CustomScrollView::create(engine::Size(300.f, 100.f), nullptr);
    list->setDirection(CustomScrollView::DirectionHorizontal);
    list->setContentSize(engine::Size(900.f, 100.f));
    list->setPosition(Vec2(0.f, 100.f));
    // The middle of the range from -600 to 0, so the list can scroll either way without meeting an
    // end.
    list->setContentOffset(Vec2(-300.f, 0.f));
    screen->addChild(list);
    auto* again = SwipeGestureRecognizer::create();
    again->setDirection(kLeftRight);
    // Only the number of calls matters here, so fixed values are stored.
    again->setCallback([this](engine::Ref*) { seen.push_back({0, Vec2()}); });
    // Added after the list and so in front of it, where a recogniser that swallowed touches would
    // keep the list from moving.
    screen->addChild(again);

    Vec2 at(200.f, 200.f);
    input.touchBegin(0, px(at));
    // Six moves of 20 make 120 points to the left, enough for a swipe and for the list to scroll.
    for (int i = 0; i < 6; ++i) {
        at.x -= 20.f;
        input.touchMove(0, px(at));
        frames.step();
    }
    input.touchEnd(0, px(at));
    EXPECT_EQ(seen.size(), 1u);
    // Both must hold for the same finger: one swipe reported and the content moved left.
    EXPECT_LT(list->getContentOffset().x, -300.f);
}

}  // namespace
