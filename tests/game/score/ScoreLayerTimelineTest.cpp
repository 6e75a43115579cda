// The score overlay's points and achievements phases, and the way home after a game alone.

#include <cmath>
#include <string>
#include <vector>

#include "Achievement.h"
#include "Constants.h"
#include "GameManager.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "Scenes/LoginScene.h"
#include "Scenes/StartScene.h"
#include "ScoreTestSupport.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

namespace scoretest {
namespace {

// One frame of the clock that at() drives. Checks sit a few frames before and after a moment
// rather than on it, so rounding in the summed frame times cannot tip them: 3.4 s is frame 204,
// and the tests look at frames 202 and 206.
constexpr float kFrame = 1.f / 60.f;
const char* const kStar = "images/items/star/img_star.png";

class ScoreTimelineTest : public OverlayTest {
protected:
    // Bonuses and achievements come first here, unlike in ScoreLayer::create, so that a test can
    // leave out the retries and power-ups it does not care about. The overlay is also kept in
    // `layer`, which points() and titleScale() read, so start() has to run before them.
    ScoreLayer* start(int score, std::vector<BonusScore> bonuses, std::vector<Achievement*> achievements = {},
                      int retries = 0, std::vector<std::string> powerUps = {}) {
        layer = ScoreLayer::create(score, retries, powerUps, bonuses, achievements);
        EXPECT_NE(layer, nullptr);
        runInScene(layer);
        return layer;
    }
    /// Runs frames until `seconds` have passed since the overlay appeared.
    void at(float seconds) {
        while (frames.getElapsed() + 1e-6 < seconds) frames.step();
    }
    // Gives an empty string when the label is missing, so that a comparison fails with a readable
    // message instead of a crash.
    std::string points() const {
        auto* label = dynamic_cast<engine::Label*>(layer->getChildByName(ScoreLayer::kPointsName));
        return label ? label->getString() : std::string();
    }
    float titleScale() const { return layer->getChildByName(ScoreLayer::kTitleName)->getScale(); }

    ScoreLayer* layer = nullptr;
};

TEST_F(ScoreTimelineTest, WithoutBonusRowsTheNumberStaysAndThePointsPhaseEndsAtThreePointFourSeconds) {
    signIn();
    start(12000, {});
    EXPECT_EQ(layer->getScore(), 12000);

    // The phase still lasts 3.4 s without rows. The title's scale serves as the sign of its end,
    // because the number itself does not change here.
    at(3.4f - 2 * kFrame);
    EXPECT_EQ(points(), "12000");
    EXPECT_FLOAT_EQ(titleScale(), 1.f) << "the title has popped in and waits";
    at(3.4f + 2 * kFrame);
    EXPECT_LT(titleScale(), 1.f) << "didFinishPointsAnim shrinks the title";
    EXPECT_EQ(points(), "12000");
}

TEST_F(ScoreTimelineTest, OneStarRowSlidesInAndTheNumberCountsThroughItsPoints) {
    signIn();
    // The first argument is the score before bonuses: 11000 + 1500 gives the 12500 that getScore()
    // reports at once, while the label still starts from 11000.
    start(11000, {{kStar, 1500}});
    EXPECT_EQ(layer->getScore(), 12500) << "the row's points are part of the score that is shown and posted";

    auto* picture = dynamic_cast<engine::Sprite*>(layer->getChildByName(ScoreLayer::bonusPictureName(0)));
    auto* rowPoints = dynamic_cast<engine::Label*>(layer->getChildByName(ScoreLayer::bonusPointsName(0)));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(rowPoints, nullptr);
    // Compares texture pointers. The cache hands out one texture per path, so equality shows that
    // the row was built from this very file.
    EXPECT_EQ(picture->getTexture(), engine::TextureCache::getInstance()->addImage(kStar)) << "the star's picture";
    EXPECT_EQ(rowPoints->getString(), "+1500");
    const float startX = picture->getPositionX();
    EXPECT_FLOAT_EQ(startX, -picture->getContentSize().width) << "it waits just off the left edge";

    at(2.2f - 2 * kFrame);
    EXPECT_FLOAT_EQ(picture->getPositionX(), startX);
    at(2.2f + 3 * kFrame);
    EXPECT_GT(picture->getPositionX(), startX) << "the row slides in at 2.2 s";

    at(2.7f - 2 * kFrame);
    EXPECT_EQ(points(), "11000");
    // The count runs from 2.7 s to 3.5 s, so 3.1 s is halfway. The test asks for a value strictly
    // between both ends, which leaves the exact steps of the count open.
    at(3.1f);
    const int counting = std::stoi(points());
    EXPECT_GT(counting, 11000);
    EXPECT_LT(counting, 12500);
    at(3.2f + kFrame);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The picture is drawn at 0.6 of its size, so picture and label together are 0.6p + l wide,
    // and `target` is the left end of that row when centred. With a width of 384, p = 100 and l =
    // 80 the row is 140 wide, the picture rests at 192 - 70 = 122 and the label at 122 + 60 + 40.8
    // = 222.8.
    const float p = picture->getContentSize().width;
    const float l = rowPoints->getContentSize().width;
    const float target = win.width / 2.f - (0.6f * p + l) / 2.f;
    EXPECT_NEAR(picture->getPositionX(), target, 1e-3);
    EXPECT_NEAR(rowPoints->getPositionX(), target + 0.6f * p + 0.51f * l, 1e-3);
    EXPECT_LT(std::abs(picture->getPositionY() - 0.6f * win.height), 1e-3);

    // With one row the phase ends at 3.5 s instead of 3.4 s, so the title must still have its full
    // size here.
    at(3.5f - 2 * kFrame);
    EXPECT_FLOAT_EQ(titleScale(), 1.f);
    at(3.5f + kFrame);
    EXPECT_EQ(points(), "12500");
    at(3.5f + 3 * kFrame);
    EXPECT_LT(titleScale(), 1.f) << "the points phase ends with the last row's count";
    at(4.0f + kFrame);
    EXPECT_GT(picture->getPositionX(), target) << "the row leaves to the right";
}

// The second row repeats the first one's schedule 1.8 s later: slide at 4.0 s instead of 2.2 s,
// count from 4.5 s instead of 2.7 s, end at 5.3 s instead of 3.5 s. The score adds up to 11000 +
// 1500 + 1000 = 13500.
TEST_F(ScoreTimelineTest, ASecondRowStartsAtFourSecondsAndCountsOnFromTheFirst) {
    signIn();
    start(11000, {{kStar, 1500}, {kStar, 1000}});
    EXPECT_EQ(layer->getScore(), 13500);
    engine::Node* second = layer->getChildByName(ScoreLayer::bonusPictureName(1));
    ASSERT_NE(second, nullptr);
    const float startX = second->getPositionX();

    at(4.0f - 2 * kFrame);
    EXPECT_FLOAT_EQ(second->getPositionX(), startX);
    at(4.0f + 3 * kFrame);
    EXPECT_GT(second->getPositionX(), startX);
    at(4.5f - 2 * kFrame);
    EXPECT_EQ(points(), "12500") << "the first row's end value";
    EXPECT_FLOAT_EQ(titleScale(), 1.f) << "the first row's end is not the end of the points phase";
    at(5.3f + kFrame);
    EXPECT_EQ(points(), "13500");
    at(5.3f + 3 * kFrame);
    EXPECT_LT(titleScale(), 1.f);
}

// One way of leaving the overlay. `name` becomes part of the test's name, so it may hold letters
// and digits but no spaces. `expectHome` chooses between the start scene and the login scene.
struct WayHomeCase {
    const char* name;
    bool signedIn;
    bool hasAds;
    bool expectHome;
    size_t expectedAds;
};

class ScoreWayHomeTest : public ScoreTimelineTest, public ::testing::WithParamInterface<WayHomeCase> {};

// The destination follows the sign-in and the ad follows the stored setting, independently: the
// signed-out case still expects one ad. The ad comes at 4.1 s, 0.7 s after the points phase ends
// at 3.4 s, and the new scene is in place by 4.6 s.
TEST_P(ScoreWayHomeTest, AGameAloneShowsTheAdAndLeavesAfterThePointsPhase) {
    const WayHomeCase& c = GetParam();
    if (c.signedIn) signIn();
    engine::UserDefault::getInstance()->setBoolForKey(kUDUserHasAds, c.hasAds);
    start(12000, {});

    at(4.1f - 2 * kFrame);
    EXPECT_EQ(fullScreenAds(), 0u) << "no ad while the result shows";
    EXPECT_TRUE(runningRootIs<ScoreLayer>());
    at(4.1f + 2 * kFrame);
    EXPECT_EQ(fullScreenAds(), c.expectedAds);
    at(4.6f);
    if (c.expectHome) {
        EXPECT_TRUE(runningRootIs<StartScene>());
    } else {
        EXPECT_TRUE(runningRootIs<LoginScene>());
    }
    EXPECT_TRUE(requestsTo("POST", "/api/users/42/games").empty()) << "a game alone posts nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScoreWayHomeTest,
                         ::testing::Values(WayHomeCase{"SignedInWithAds", true, true, true, 1},
                                           WayHomeCase{"SignedInWithoutAds", true, false, true, 0},
                                           WayHomeCase{"SignedOut", false, true, false, 1}),
                         [](const ::testing::TestParamInfo<WayHomeCase>& info) { return info.param.name; });

TEST_F(ScoreTimelineTest, AchievementsAreMarkedAndTheirChipsCountedOneAfterAnother) {
    signIn();
    // Versus mode makes the overlay post its result, which the end of this test relies on. The
    // back end answers 500 however often it is asked.
    GameManager::getInstance()->setGameMode(GameModeVersus);
    backend.on("POST", "/api/users/42/games", testbackend::ScriptedAnswer::json(500, "{}").always());
    Achievement star(kAchievSuperStar);
    Achievement noRetry(kAchievNoRetry);
    Achievement world(kAchievWorldNoCoinTouch);
    start(12000, {}, {&star, &noRetry, &world});
    EXPECT_EQ(layer->getAchievementIds(),
              (std::vector<std::string>{kAchievSuperStar, kAchievNoRetry, kAchievWorldNoCoinTouch}));

    // The points phase ends at 3.4 s; the caption's shrink calls the achievements 0.5 s later.
    const float phase = 3.4f + 0.5f;
    at(phase - 2 * kFrame);
    EXPECT_FALSE(star.isAchieved());
    EXPECT_EQ(layer->getChips(), 0);
    // All three are marked and paid when the phase begins, although their entries appear one by
    // one. The chips are 10 for the star collector, 5 for no retry and 5 for the world, 20
    // together.
    at(phase + kFrame);
    EXPECT_TRUE(star.isAchieved());
    EXPECT_TRUE(noRetry.isAchieved());
    EXPECT_TRUE(world.isAchieved());
    EXPECT_FALSE(Achievement(kAchievNoFallOff).isAchieved());
    EXPECT_EQ(layer->getChips(), 20);
    auto* title = dynamic_cast<engine::Label*>(layer->getChildByName(ScoreLayer::kTitleName));
    EXPECT_EQ(title->getString(), "Achievement");

    for (int i = 0; i < 3; ++i) {
        engine::Node* icon = layer->getChildByName(ScoreLayer::achievementPartName("Icon", i));
        engine::Node* name = layer->getChildByName(ScoreLayer::achievementPartName("Name", i));
        ASSERT_NE(icon, nullptr) << i;
        ASSERT_NE(name, nullptr) << i;
        // Entries start 1.9 s apart, at 3.9 s, 5.8 s and 7.7 s. The first has no waiting time to
        // check. The icons already exist with scale 0, so they can be looked up before their turn.
        if (i > 0) {
            at(phase + 1.9f * static_cast<float>(i) - 2 * kFrame);
            EXPECT_EQ(icon->getScale(), 0.f) << "entry " << i << " waits its turn";
        }
        at(phase + 1.9f * static_cast<float>(i) + 3 * kFrame);
        EXPECT_GT(icon->getScale(), 0.f) << "entry " << i << " shows at " << 1.9 * i << " s";
    }
    EXPECT_EQ(dynamic_cast<engine::Label*>(layer->getChildByName(ScoreLayer::achievementPartName("Name", 0)))->getString(),
              "Pennivo star collector");
    EXPECT_EQ(dynamic_cast<engine::Label*>(layer->getChildByName(ScoreLayer::achievementPartName("Reward", 0)))->getString(),
              "10");

    at(phase + 5.6f - 2 * kFrame);
    EXPECT_EQ(layer->getLoadingPopup(), nullptr) << "nothing is posted before the achievements are over";
    at(phase + 5.6f + kFrame);
    EXPECT_NE(layer->getLoadingPopup(), nullptr) << "didFinishAnim runs 5.6 s after the achievements began";
    // Frames alone do not bring the request to the loopback back end, so the test pumps until it
    // has arrived.
    ASSERT_TRUE(pumpUntilRequests(1));
    auto posts = requestsTo("POST", "/api/users/42/games");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(jsonBody(posts[0].body)["chips_spend"].asInt(), 20) << "the achievements' chips travel as chips_spend";
}

TEST_F(ScoreTimelineTest, ANullAchievementIsSkippedButKeepsItsTurn) {
    signIn();
    GameManager::getInstance()->setGameMode(GameModeVersus);
    Achievement fall(kAchievNoFallOff);
    Achievement touch(kAchievNoCoinTouch);
    start(12000, {}, {&fall, nullptr, &touch});

    const float phase = 3.9f;
    at(phase + kFrame);
    // The null entry adds no chips and gets no icon, but the one after it keeps index 2 in its
    // node name and its start at 3.9 + 3.8 = 7.7 s. The end also stays 5.6 s after the phase
    // began, as with three real entries.
    EXPECT_EQ(layer->getChips(), 3);
    EXPECT_EQ(layer->getChildByName(ScoreLayer::achievementPartName("Icon", 1)), nullptr);
    engine::Node* third = layer->getChildByName(ScoreLayer::achievementPartName("Icon", 2));
    ASSERT_NE(third, nullptr);
    at(phase + 3.8f - 2 * kFrame);
    EXPECT_EQ(third->getScale(), 0.f) << "the third entry keeps the third slot";
    at(phase + 3.8f + 3 * kFrame);
    EXPECT_GT(third->getScale(), 0.f);
    at(phase + 1.1f + 4.5f + kFrame);
    EXPECT_NE(layer->getLoadingPopup(), nullptr);
}

TEST_F(ScoreTimelineTest, TheOverlayKeepsItsOwnCopyOfTheAchievements) {
    signIn();
    GameManager::getInstance()->setGameMode(GameModeVersus);
    auto* earned = new Achievement(kAchievNoRetry);
    start(12000, {}, {earned});
    delete earned;  // the level scene may free its objects; the overlay must not need them
    at(3.9f + kFrame);
    // Asks through a new object, since `earned` is gone. This works because the achieved mark is
    // stored by id and not in the object that was passed in.
    EXPECT_TRUE(Achievement(kAchievNoRetry).isAchieved());
    EXPECT_EQ(layer->getChips(), 5);
}

}  // namespace
}  // namespace scoretest
