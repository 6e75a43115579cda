#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "Constants.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "LevelTestSupport.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "Scenes/Layers/TutorialFinishLayer.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Layer.h"

using namespace engine;
using namespace leveltest;

namespace {

struct WinCase {
    const char* world;
    int level;
};

void PrintTo(const WinCase& c, std::ostream* os) {
    *os << c.world << " " << c.level;
}

class FirstShotWinTest : public LevelTest, public ::testing::WithParamInterface<WinCase> {};

int countOverlays(GameScene* scene) {
    return static_cast<int>(
        std::count_if(scene->getChildren().begin(), scene->getChildren().end(),
                      [](Node* child) { return dynamic_cast<ScoreLayer*>(child) != nullptr; }));
}

// The planned straight shot passes between the other two coins and presses the button, which
// scores at once; the score overlay gets the level's score for one move and the star bonus.
TEST_P(FirstShotWinTest, ThePlannedShotWinsAndScoresOneMove) {
    const WinCase& c = GetParam();
    ASSERT_NE(openReady(c.world, c.level), nullptr);
    ASSERT_EQ(access->coins().size(), 3u);
    shoot(plannedShot());
    EXPECT_EQ(access->moves(), 1);
    EXPECT_FALSE(access->passed()) << "a shot starts unpassed";
    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, kShotFrames)) << "not won";

    EXPECT_TRUE(access->passed());
    EXPECT_FALSE(access->inputEnabled());
    EXPECT_EQ(access->moves(), 1);
    const int levelScore = std::max(10000 + 1000 * (access->par() - 1), 1000);
    auto* overlayLayer = overlay<ScoreLayer>(GameScene::kZOverlay);
    ASSERT_NE(overlayLayer, nullptr);
    EXPECT_EQ(overlayLayer->getRetries(), 0);
    EXPECT_TRUE(overlayLayer->getUsedPowerUps().empty());
    const int stars = access->starsCollected();
    if (stars > 0) {
        ASSERT_EQ(overlayLayer->getBonuses().size(), 1u);
        EXPECT_EQ(overlayLayer->getBonuses()[0].points, 500 * stars);
        EXPECT_STREQ(overlayLayer->getBonuses()[0].image, "images/items/star/img_star.png");
    } else {
        EXPECT_TRUE(overlayLayer->getBonuses().empty());
    }
    EXPECT_EQ(overlayLayer->getScore(), levelScore + 500 * stars);
    EXPECT_EQ(plays(kSoundSchoolBell), 1);

    // The coins settle under the overlay; the level is scored once whatever follows (the
    // overlay itself leaves the level after about 4 s).
    frames.step(120);
    scene->didScore();
    EXPECT_EQ(countOverlays(scene), 1);
    EXPECT_EQ(plays(kSoundSchoolBell), 1);
    EXPECT_FALSE(access->inputEnabled());
}

INSTANTIATE_TEST_SUITE_P(TutorialAndEachWorld, FirstShotWinTest,
                         ::testing::Values(WinCase{"tutorial", 0}, WinCase{"Math", 0}, WinCase{"Science", 0},
                                           WinCase{"Art", 0}));

class WinTest : public LevelTest {};

TEST_F(WinTest, TheTutorialInItsOwnModeEndsWithItsOverlay) {
    ASSERT_NE(openReady("tutorial", 0, GameModeTutorial), nullptr);
    shoot(plannedShot());
    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, kShotFrames));
    EXPECT_NE(overlay<TutorialFinishLayer>(GameScene::kZOverlay), nullptr);
    EXPECT_EQ(overlay<ScoreLayer>(GameScene::kZOverlay), nullptr);
    EXPECT_EQ(plays(kSoundSchoolBell), 0);
    EXPECT_FALSE(access->inputEnabled());
}

// The level file's stars count: the planned line of the first Math level runs over its star.
TEST_F(WinTest, AStarOnTheLineIsCollectedOnce) {
    ASSERT_NE(openReady("Math", 0), nullptr);
    shoot(plannedShot());
    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, kShotFrames));
    EXPECT_EQ(access->starsCollected(), 1);
    EXPECT_EQ(plays(kSoundStarCollect), 1);
}

// A weak shot reaches the button too slowly to press it: the button bumps, nothing is won, and
// the shot stands as a right one.
TEST_F(WinTest, AWeakHitOnTheButtonDoesNotWin) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    Coin* shooter = access->coins()[0];
    Hole* button = access->hole();
    // The coin loses 6 points/s per point travelled (damping 6): pull just enough to arrive
    // at about 200 points/s, below the 360 that press the button.
    const float gap = screenCentre(button).distance(screenCentre(shooter)) -
                      shooter->getContentSize().width * 0.48f - button->getContentSize().height * 0.46f;
    const float maxPull = shooter->getContentSize().height * 0.4f + 150.f;
    Shot shot = plannedShot();
    shot.pull = (6.f * gap + 200.f) / 3750.f;
    ASSERT_GT(shot.pull * maxPull, shooter->getContentSize().height * 0.4f);
    shoot(shot);

    bool bumped = false;
    ASSERT_TRUE(frames.runUntil(
        [&] {
            bumped = bumped || button->getActionByTag(GameScene::kButtonBumpTag) != nullptr;
            return !access->shotCoin();
        },
        kShotFrames));
    EXPECT_TRUE(bumped) << "the coin never reached the button";
    EXPECT_TRUE(access->passed());
    EXPECT_FALSE(access->finished());
    EXPECT_FALSE(access->buttonHitPending());
    EXPECT_EQ(overlay<ScoreLayer>(GameScene::kZOverlay), nullptr);
    EXPECT_TRUE(playUntilReady());
    EXPECT_EQ(access->moves(), 1);
    EXPECT_TRUE(access->coinsHistory().size() == 1u) << "a right shot keeps its record";
}

// A resting coin touches the button weakly (its bump starts) 70 ms before the planned shot
// strikes it hard: the bump does not swallow the strike, the level is won.
TEST_F(WinTest, AHardStrikeDuringTheBumpOfAWeakTouchStillWins) {
    ASSERT_NE(openReady("tutorial", 0), nullptr);
    Coin* shooter = access->coins()[0];
    Hole* button = access->hole();
    shoot(plannedShot());
    ASSERT_TRUE(frames.runUntil(
        [&] {
            const float gap = screenCentre(button).distance(screenCentre(shooter)) -
                              shooter->getContentSize().width * 0.5f - button->getContentSize().height * 0.5f;
            return gap < shooter->getPhysicsBody()->getVelocity().length() * 0.07f;
        },
        kShotFrames));
    EXPECT_GT(shooter->getPhysicsBody()->getVelocity().length(), 1000.f);
    PhysicsBody* resting = access->coins()[1]->getPhysicsBody();
    scene->handleBuzzerBody(resting);
    ASSERT_NE(button->getActionByTag(GameScene::kButtonBumpTag), nullptr);
    EXPECT_FALSE(access->buttonHitPending()) << "the weak touch presses nothing";

    ASSERT_TRUE(frames.runUntil([this] { return access->finished(); }, 60)) << "the strike was lost";
    EXPECT_NE(overlay<ScoreLayer>(GameScene::kZOverlay), nullptr);
    EXPECT_EQ(access->moves(), 1);
}

// The same shots on the fixed frame clock give the same level, to the last bit.
TEST_F(WinTest, PlayIsDeterministic) {
    std::vector<Vec2> runs[2];
    for (auto& positions : runs) {
        restart();
        ASSERT_NE(openReady("Math", 4), nullptr);
        shoot(Shot{0, Vec2(0.3f, 1.f), 0.7f});
        ASSERT_TRUE(playUntilDecided());
        ASSERT_TRUE(playUntilReady(600));
        shoot(Shot{2, Vec2(-1.f, 0.4f), 0.5f});
        ASSERT_TRUE(playUntilDecided());
        positions = coinPositions();
    }
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
