#include <gtest/gtest.h>

#include <string>

#include "Items/Coin.h"
#include "LevelTestSupport.h"
#include "engine/scene/Label.h"

using namespace engine;
using namespace leveltest;

namespace {

constexpr const char* kStart = "TOUCH A COIN AND PULL BACK TO SHOOT.";
constexpr const char* kShoot = "GREAT! NOW SHOOT IT BETWEEN THE OTHER TWO COINS.";
constexpr const char* kMissed = "AW, REMEMBER TO SHOOT BETWEEN THE OTHER TWO COINS";
constexpr const char* kPassed = "NICE! NOW REACH FOR THE BUTTON AND SHOOT IT AS HARD AS YOU CAN.";
/// Frames of a 0.15 s fade, with one to spare.
constexpr int kFadeFrames = 10;

class TutorialTextTest : public LevelTest {};

// The tutorial's instruction line follows the player through its steps: the first pull fades
// the first text, a pull once it has gone brings "GREAT! ...", the shot fades that, a miss at
// rest brings "AW, ...", a finger on a coin fades it again, and a shot that passes brings
// "NICE! ...". The tag of the line is the step.
TEST_F(TutorialTextTest, TheInstructionLineFollowsTheStepsOfTheTutorial) {
    ASSERT_NE(openReady("tutorial", 0, GameModeTutorial), nullptr);
    Label* line = access->tutorialLabel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getTag(), 1000);
    EXPECT_EQ(line->getString(), kStart);
    EXPECT_EQ(line->getOpacity(), 255);

    Coin* coin = access->coins()[0];
    const float minPull = coin->getContentSize().width * 0.4f;
    const float maxPull = minPull + 150.f;
    const Vec2 start = screenCentre(coin);
    // Pulled to the right: the coin goes left, wide of the gate between the other two.
    const Vec2 pull(1.f, 0.f);
    input.touchBegin(1, InputInjector::framePixelFor(start));
    frames.step(1);
    input.touchMove(1, InputInjector::framePixelFor(start + pull * (minPull * 0.5f)));
    frames.step(1);
    EXPECT_EQ(line->getTag(), 1000) << "a pull within the minimum changes nothing";

    input.touchMove(1, InputInjector::framePixelFor(start + pull * (minPull + 4.f)));
    frames.step(1);
    EXPECT_EQ(line->getTag(), 1001);
    input.touchMove(1, InputInjector::framePixelFor(start + pull * (minPull + 6.f)));
    frames.step(1);
    EXPECT_EQ(line->getTag(), 1001) << "the next text waits for the first to fade out";
    frames.step(kFadeFrames);
    EXPECT_EQ(line->getOpacity(), 0);

    input.touchMove(1, InputInjector::framePixelFor(start + pull * (0.25f * maxPull)));
    frames.step(1);
    EXPECT_EQ(line->getTag(), 1002);
    EXPECT_EQ(line->getString(), kShoot);
    frames.step(kFadeFrames);
    EXPECT_EQ(line->getOpacity(), 255);

    input.touchEnd(1, InputInjector::framePixelFor(start + pull * (0.25f * maxPull)));
    EXPECT_EQ(access->moves(), 1);
    EXPECT_EQ(line->getTag(), 1003);
    frames.step(kFadeFrames);
    EXPECT_EQ(line->getOpacity(), 0);

    ASSERT_TRUE(playUntilDecided());
    ASSERT_FALSE(access->passed());
    EXPECT_EQ(line->getTag(), 1004);
    EXPECT_EQ(line->getString(), kMissed);
    frames.step(kFadeFrames);
    EXPECT_EQ(line->getOpacity(), 255);
    ASSERT_TRUE(playUntilReady());

    // A finger on a coin fades the hint; letting go without a pull is no shot.
    input.touchBegin(1, InputInjector::framePixelFor(screenCentre(coin)));
    frames.step(kFadeFrames);
    EXPECT_EQ(line->getOpacity(), 0);
    EXPECT_EQ(line->getTag(), 1004);
    input.touchEnd(1, InputInjector::framePixelFor(screenCentre(coin)));
    frames.step(1);

    // A right shot that stops short of the button.
    shoot(Shot{0, directionToButton(0), 0.35f});
    EXPECT_EQ(line->getTag(), 1004) << "only the step-2 text is faded by a shot";
    ASSERT_TRUE(playUntilDecided());
    ASSERT_TRUE(access->passed());
    EXPECT_FALSE(access->finished());
    EXPECT_EQ(line->getTag(), 1005);
    EXPECT_EQ(line->getString(), kPassed);
    frames.step(kFadeFrames);
    EXPECT_EQ(line->getOpacity(), 255);
}

}  // namespace
