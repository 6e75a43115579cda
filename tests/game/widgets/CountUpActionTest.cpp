/*
 * Checks an action that counts a label's text from one number to another. Most cases go through
 * the fixture's frame-by-frame run, which collects the label's text after each frame, so a result
 * is a list whose length is the number of frames taken and whose last entry is the final text. A
 * few cases call the action's update or startWithTarget directly to test one exact moment. The
 * base fixture has to be set up first, since the label is added to its scene.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Label.h"

#include "Helpers/CountUpAction.h"
#include "WidgetTestSupport.h"

namespace {

class CountUpActionTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        label = engine::Label::create();
        scene->addChild(label);
    }

    /// Runs `action` on the label and returns the text after every frame until it is done.
    std::vector<std::string> texts(engine::Action* action, int maxFrames = 200) {
        label->runAction(action);
        std::vector<std::string> seen;
        // The frame limit keeps an action that does not finish from hanging the test: 200 frames
        // of 1/60 s are about 3.3 s, well past the longest count here.
        for (int i = 0; i < maxFrames && label->getNumberOfRunningActions() > 0; ++i) {
            frames.step();
            seen.push_back(label->getString());
        }
        return seen;
    }

    engine::Label* label = nullptr;
};

// std::stoi throws when a text does not start with a number, so this suits lists made with a plain
// "%d".
std::vector<int> numbers(const std::vector<std::string>& texts) {
    std::vector<int> out;
    for (const auto& t : texts) out.push_back(std::stoi(t));
    return out;
}

TEST_F(CountUpActionTest, CountsUpThroughWholeNumbersAndEndsExactlyOnTheTarget) {
    auto* action = CountUpAction::create(1.f, 0, 250, "%d");
    std::vector<std::string> seen = texts(action);
    // Stops the test on a wrong length, because values[29] below relies on it.
    ASSERT_EQ(seen.size(), 60u);
    EXPECT_EQ(seen.back(), "250");
    std::vector<int> values = numbers(seen);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
    // Index 29 is the 30th of 60 frames, so 250 × 30/60 = 125; the margin of 1 allows for
    // truncation just below a whole number.
    EXPECT_NEAR(values[29], 125, 1);  // half way
}

// Through the action manager on real frames: the first drawn frame shows the start value,
// the last one the end value, and the count takes no extra frame for it.
TEST_F(CountUpActionTest, FirstFrameShowsTheStartValue) {
    struct Case {
        float duration;
        double from, to;
        size_t frames;
        const char* first;
    };
    // Frames are duration × 60, but at least one. The zero-length count has a single frame, which
    // shows the end value 9 and not the start value 5.
    for (const Case& c : {Case{1.f, 0, 250, 60u, "0"}, Case{0.5f, 120, 70, 30u, "120"}, Case{0.f, 5, 9, 1u, "9"}}) {
        std::vector<std::string> seen = texts(CountUpAction::create(c.duration, c.from, c.to, "%d"));
        ASSERT_EQ(seen.size(), c.frames) << c.duration;
        EXPECT_EQ(seen.front(), c.first) << c.duration;
        EXPECT_EQ(seen.back(), std::to_string(static_cast<int>(c.to))) << c.duration;
    }
}

TEST_F(CountUpActionTest, CountsDownAndTruncatesTowardZero) {
    std::vector<std::string> down = texts(CountUpAction::create(1.f, 10, 0, "%d"));
    EXPECT_EQ(down.back(), "0");
    std::vector<int> values = numbers(down);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i], values[i - 1]);

    // Truncated, never rounded: at t = 0.6 of 0 → 3 the exact value is 1.8.
    auto* action = CountUpAction::create(1.f, 0, 3, "%d");
    // Running the action gives it the label as its target; update then sets the progress by hand,
    // with no frame stepped that could change the text.
    label->runAction(action);
    action->update(0.6f);
    EXPECT_EQ(label->getString(), "1");
    // 0.6 of −3 is −1.8, which truncates to −1, while rounding or flooring would give −2.
    auto* negative = CountUpAction::create(1.f, 0, -3, "%d");
    label->runAction(negative);
    negative->update(0.6f);
    EXPECT_EQ(label->getString(), "-1");
}

TEST_F(CountUpActionTest, FormatsThroughThePrintfFormat) {
    std::vector<std::string> seen = texts(CountUpAction::create(0.5f, 0, 1500, "+%d chips"));
    EXPECT_EQ(seen.back(), "+1500 chips");
    // 99.9 is cut to 99 before it is padded to five digits; rounding would give 00100.
    std::vector<std::string> fractional = texts(CountUpAction::create(0.1f, 0, 99.9, "%05d"));
    EXPECT_EQ(fractional.back(), "00099");
}

// Converting a double beyond the range of int is undefined in C++, so 1e12 has to be limited to
// the largest int first.
TEST_F(CountUpActionTest, HugeValuesAreClampedNotUndefined) {
    std::vector<std::string> seen = texts(CountUpAction::create(0.1f, 0, 1e12, "%d"));
    EXPECT_EQ(seen.back(), "2147483647");
}

TEST_F(CountUpActionTest, ReverseCountsBackOverTheSameDuration) {
    auto* action = CountUpAction::create(1.f, 0, 250, "%d");
    CountUpAction* back = action->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 1.f);
    EXPECT_EQ(back->getFrom(), 250);
    EXPECT_EQ(back->getTo(), 0);
    std::vector<std::string> seen = texts(back);
    EXPECT_EQ(seen.size(), 60u);
    EXPECT_EQ(seen.back(), "0");
}

TEST_F(CountUpActionTest, RunsInsideASequence) {
    auto* sequence = engine::Sequence::create(CountUpAction::create(0.2f, 0, 5, "%d"),
                                              CountUpAction::create(0.2f, 100, 200, "%d"), nullptr);
    std::vector<std::string> seen = texts(sequence);
    EXPECT_EQ(seen.back(), "200");
    // The first count stops at 5, so "100" can only be the second action's start value, shown in a
    // frame of its own.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "100"), seen.end());
}

TEST_F(CountUpActionTest, TargetWithoutTextIsRefused) {
    auto* node = engine::Node::create();
    scene->addChild(node);
    auto* action = CountUpAction::create(0.1f, 0, 5, "%d");
    // In a debug build the call must die with a message containing "label"; with NDEBUG the
    // statement simply runs, so it must then return normally.
    EXPECT_DEBUG_DEATH(action->startWithTarget(node), "label");
}

}  // namespace
