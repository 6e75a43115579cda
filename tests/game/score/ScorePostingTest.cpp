// Posting a versus result from the score overlay, the retry after a failed post, and the
// outcome with both players.

#include <filesystem>
#include <string>
#include <vector>

#include "Constants.h"
#include "GameManager.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/LoadingPopupLayer.h"
#include "ScoreTestSupport.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/Layers/ScoreLayer.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"

using testbackend::ScriptedAnswer;

namespace scoretest {
namespace {

const char* const kGamesPath = "/api/users/42/games";
const char* const kGamePath = "/api/users/42/games/123456789012";
// The last part of kGamePath is this number in plain digits. Both must change together, or the
// scripted PUT answers no longer match the overlay's request.
const double kGameId = 123456789012.0;

// Builds a player as the back end would send it. A negative id leaves out "id", and a score of
// -1000 or less leaves out "score". Smaller negatives such as -1 or -5 are kept, as they are real
// values that stand for a game not played yet.
engine::ValueMap player(int id, const char* name, const char* country, int score) {
    engine::ValueMap map{{"username", engine::Value(name)}, {"avatar", engine::Value("")}, {"country", engine::Value(country)}};
    if (id >= 0) map["id"] = engine::Value(id);
    if (score > -1000) map["score"] = engine::Value(score);
    return map;
}

// Prepares a signed-in versus game and runs the overlay up to and past its post. A test first
// chooses its role, either through answerChallenge or by clearing the final player flag, then
// scripts the answer, and only then calls finishLevel, which starts the request.
class ScorePostingTest : public OverlayTest {
protected:
    void SetUp() override {
        OverlayTest::SetUp();
            signIn();
        GameManager* game = GameManager::getInstance();
        game->setGameMode(GameModeVersus);
        game->setWorld("Science");
        game->setLevel(3);
    }

    /// The player answers a challenge against `opponent`.
    void answerChallenge(const engine::ValueMap& opponent) {
        GameManager* game = GameManager::getInstance();
        game->setFinalPlayer(true);
        game->setGameId(kGameId);
        game->setOpponent(opponent);
        // The player's own map carries -1, so the 12000 that the outcome shows later has to come
        // from the overlay's score and not from this map.
        game->setMe(player(kUserId, "me", "826", -1));
    }

    /// Shows the overlay of a level score without bonuses and runs it to its post.
    void finishLevel(int score, int retries = 0, std::vector<std::string> powerUps = {}) {
        // Without bonuses or achievements the result step begins 0.7 s after the 3.4 s points
        // phase, hence the 4.1 s below. The helper does not wait for the answer. A failed ASSERT
        // here leaves only this helper, and the calling test goes on.
        layer = ScoreLayer::create(score, retries, powerUps, {}, {});
        ASSERT_NE(layer, nullptr);
        runInScene(layer);
        frames.advance(4.1f);
        ASSERT_NE(layer->getLoadingPopup(), nullptr) << "the result step has begun";
    }

    // The player's own badge marks the outcome, since it is missing until a successful answer has
    // been handled. Other tests rely on the same sign to prove that no outcome has been shown.
    bool waitForOutcome() {
        return pumpUntil([&] { return layer->getChildByName(ScoreLayer::kMyBadgeName) != nullptr; });
    }
    std::string text(const char* name) const {
        auto* found = label(layer, name);
        return found ? found->getString() : std::string("<none>");
    }
    engine::Menu* outcomeMenu() const { return dynamic_cast<engine::Menu*>(layer->getChildByName(ScoreLayer::kOutcomeMenuName)); }

    ScoreLayer* layer = nullptr;
};

TEST_F(ScorePostingTest, TheFirstPlayerPostsANewGameAndWaitsForTheOpponent) {
    GameManager::getInstance()->setFinalPlayer(false);
    backend.on("POST", kGamesPath,
               ScriptedAnswer::json(201, R"({"id": 555, "status": "created", "world": "Science", "level": 3,
                   "challenger": {"id": 42, "username": "me", "avatar": "", "country": "826", "score": 12000},
                   "opponent": {"id": 9, "username": "rival", "avatar": "", "country": "276", "score": -1}})"));
    finishLevel(12000, 1, {"powerup_anti_sticky", "powerup_anti_slip"});
    ASSERT_TRUE(waitForOutcome());

    auto posts = requestsTo("POST", kGamesPath);
    ASSERT_EQ(posts.size(), 1u);
    engine::ValueMap body = jsonBody(posts[0].body);
    EXPECT_EQ(body["world"].asString(), "Science");
    EXPECT_EQ(body["level"].asInt(), 3);
    EXPECT_EQ(body["score"].asInt(), 12000);
    EXPECT_EQ(body["chips_spend"].asInt(), 0);
    EXPECT_GT(body["timestamp"].asDouble(), 0.0);
    EXPECT_EQ(body.count("opponent_id"), 0u) << "no rematch: the back end picks the opponent";
    // The products text becomes a real array of mixed types in the body: the numbers 7 and 9, then
    // one string for the single retry.
    const engine::ValueVector& products = body["products"].asValueVector();
    ASSERT_EQ(products.size(), 3u) << posts[0].body;
    EXPECT_EQ(products[0].asInt(), 7);
    EXPECT_EQ(products[1].asInt(), 9);
    EXPECT_EQ(products[2].asString(), "retry");
    EXPECT_EQ(posts[0].header("Authorization"), "Bearer access-token");
    EXPECT_FALSE(posts[0].header("X-Security").empty());

    // Neither player was set beforehand in this test, so these names can only come from the answer
    // to the post.
    EXPECT_EQ(GameManager::getInstance()->getMe().at("username").asString(), "me");
    EXPECT_EQ(GameManager::getInstance()->getOpponent().at("username").asString(), "rival");
    frames.advance(2.5f);
    EXPECT_EQ(text(ScoreLayer::kTitleName), "Patience");
    EXPECT_EQ(text(ScoreLayer::kSubtitleName), "WAITING FOR OPPONENT TO PLAY");
    EXPECT_EQ(text(ScoreLayer::kMyScoreName), "12000");
    EXPECT_EQ(text(ScoreLayer::kOtherScoreName), "???");
    EXPECT_NE(find(layer, ScoreLayer::kMyChipsName), nullptr);
    EXPECT_EQ(find(layer, ScoreLayer::kOtherChipsName), nullptr);
    EXPECT_EQ(find(layer, ScoreLayer::kWinnerBellName), nullptr);
    ASSERT_NE(outcomeMenu(), nullptr);
    EXPECT_EQ(find(layer, ScoreLayer::kRematchButtonName), nullptr);
    EXPECT_NE(find(layer, ScoreLayer::kDashboardButtonName), nullptr);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // Without the rematch button the menu sits at 0.1 of the height; the won game below, which has
    // both buttons, expects 0.15.
    EXPECT_FLOAT_EQ(outcomeMenu()->getPositionY(), 0.1f * win.height);
    EXPECT_FALSE(layer->getLoadingPopup()->isVisible());
}

// A rematch id of 77 must reach the body as opponent_id, the key that an ordinary new game leaves
// out. The test ends once the request has been inspected and does not wait for an outcome.
TEST_F(ScorePostingTest, ARematchPostsTheOpponentsId) {
    GameManager::getInstance()->setFinalPlayer(false);
    GameManager::getInstance()->setRematchId(77);
    backend.on("POST", kGamesPath, ScriptedAnswer::json(201, R"({"id": 556, "status": "created"})"));
    finishLevel(9000);
    ASSERT_TRUE(pumpUntilRequests(1));
    auto posts = requestsTo("POST", kGamesPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(jsonBody(posts[0].body)["opponent_id"].asInt(), 77);
    EXPECT_EQ(jsonBody(posts[0].body)["products"].asValueVector().size(), 0u);
}

// The second player completes an existing game with a PUT. The answer has no body, so the outcome
// is built from the players already held by the game manager: 12000 against 10900.
TEST_F(ScorePostingTest, AnsweringAChallengeCompletesTheGameAndShowsTheWin) {
    answerChallenge(player(7, "rival", "276", 10900));
    const std::string gameList = engine::FileUtils::getInstance()->getWritablePath() + kGameListSaveFileName;
    // Plants a list file first, so that its absence after the outcome proves a deletion and not
    // just that it was never there.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("<plist/>", gameList));
    backend.on("PUT", kGamePath, ScriptedAnswer::noBody(204));
    finishLevel(12000);
    ASSERT_TRUE(waitForOutcome());
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(gameList)) << "the cached games are stale now";

    auto puts = requestsTo("PUT", kGamePath);
    ASSERT_EQ(puts.size(), 1u);
    engine::ValueMap body = jsonBody(puts[0].body);
    EXPECT_EQ(body["status"].asString(), "completed");
    EXPECT_EQ(body["score"].asInt(), 12000);
    EXPECT_EQ(body["chips_spend"].asInt(), 0);
    EXPECT_TRUE(body["products"].asValueVector().empty());

    frames.advance(2.5f);
    EXPECT_EQ(text(ScoreLayer::kTitleName), "You won!");
    EXPECT_EQ(text(ScoreLayer::kSubtitleName), "YOU'VE WON 2 EXTRA CHIPS");
    EXPECT_EQ(effectPlays(kSoundWin), 1u);
    EXPECT_EQ(text(ScoreLayer::kMyScoreName), "12000");
    EXPECT_EQ(text(ScoreLayer::kOtherScoreName), "10900");
    engine::Node* myChips = find(layer, ScoreLayer::kMyChipsName);
    engine::Node* otherChips = find(layer, ScoreLayer::kOtherChipsName);
    ASSERT_NE(myChips, nullptr);
    ASSERT_NE(otherChips, nullptr);
    // The chips fit one per 500 points, rounded down: 12000 gives 24 and 10900 gives 21. The 2
    // extra chips in the subtitle fit the lead in the same way, as 1100 holds two full 500s.
    EXPECT_EQ(dynamic_cast<engine::Label*>(myChips->getChildren().front())->getString(), "24");
    EXPECT_EQ(dynamic_cast<engine::Label*>(otherChips->getChildren().front())->getString(), "21");
    engine::Node* bell = find(layer, ScoreLayer::kWinnerBellName);
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->getParent(), layer->getChildByName(ScoreLayer::kMyBadgeName)) << "the bell rings behind the winner";
    EXPECT_EQ(bell->getLocalZOrder(), -1);
    // Behind the picture, yet visible: the disc stands out above the avatar's border.
    const engine::Node* border = bell->getParent()->getChildByName(PlayerBadge::kBorderName);
    ASSERT_NE(border, nullptr);
    // Compares top edges, each as centre plus half the scaled height, with the border centred on
    // the badge's origin. The bell has to rise more than 5 units above the border, or the picture
    // in front would cover it.
    EXPECT_GT(bell->getPositionY() + 0.5f * bell->getContentSize().height * bell->getScaleY(),
              0.5f * border->getContentSize().height * border->getScaleY() + 5.f);
    EXPECT_EQ(label(layer->getChildByName(ScoreLayer::kOtherBadgeName), PlayerBadge::kNameLabelName)->getString(), "rival");
    EXPECT_NE(find(layer, ScoreLayer::kRematchButtonName), nullptr);
    EXPECT_EQ(layer->getOpponentId(), 7);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(outcomeMenu()->getPositionY(), 0.15f * win.height);
    EXPECT_FLOAT_EQ(layer->getChildByName(ScoreLayer::kMyBadgeName)->getPositionX(), 0.25f * win.width);
    EXPECT_FLOAT_EQ(layer->getChildByName(ScoreLayer::kOtherBadgeName)->getPositionX(), 0.75f * win.width);
}

struct OutcomeCase {
    const char* name;
    // The opponent's score, set against the player's fixed 12000.
    int other;
    const char* title;
    const char* subtitle;
    const char* bellOn;  // badge name, or null for no bell
    size_t winSounds;
};

class ScoreOutcomeTest : public ScorePostingTest, public ::testing::WithParamInterface<OutcomeCase> {};

// Changes only the opponent's score between cases and checks what depends on the comparison: both
// texts, the sound, and which badge the bell hangs on.
TEST_P(ScoreOutcomeTest, TheOutcomeComparesBothScores) {
    const OutcomeCase& c = GetParam();
    answerChallenge(player(7, "rival", "276", c.other));
    backend.on("PUT", kGamePath, ScriptedAnswer::noBody(204));
    finishLevel(12000);
    ASSERT_TRUE(waitForOutcome());
    frames.advance(2.5f);
    EXPECT_EQ(text(ScoreLayer::kTitleName), c.title);
    EXPECT_EQ(text(ScoreLayer::kSubtitleName), c.subtitle);
    EXPECT_EQ(effectPlays(kSoundWin), c.winSounds);
    engine::Node* bell = find(layer, ScoreLayer::kWinnerBellName);
    if (c.bellOn) {
        ASSERT_NE(bell, nullptr);
        EXPECT_EQ(bell->getParent(), layer->getChildByName(c.bellOn));
    } else {
        EXPECT_EQ(bell, nullptr);
    }
}

// 12500 beats 12000 and moves the bell to the other badge, while equal scores give neither a bell
// nor a sound. A lead of 200 is still a win with the sound, though it brings 0 extra chips. The
// score -5 counts as not played, so it is not a win over a low score.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreOutcomeTest,
    ::testing::Values(OutcomeCase{"Lost", 12500, "You lost!", "BETTER LUCK NEXT TIME", ScoreLayer::kOtherBadgeName, 0},
                      OutcomeCase{"Draw", 12000, "Draw", "LOOKS LIKE YOU HAVE THE SAME SCORE", nullptr, 0},
                      OutcomeCase{"WonByLessThan500", 11800, "You won!", "YOU'VE WON 0 EXTRA CHIPS",
                                  ScoreLayer::kMyBadgeName, 1},
                      OutcomeCase{"OpponentNotPlayed", -5, "Patience", "WAITING FOR OPPONENT TO PLAY", nullptr, 0}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.name; });

// The three answers are used up in order: two failures, then a success. Each failure has to end in
// the same question, and each yes sends one more PUT, three in all.
TEST_F(ScorePostingTest, AFailedPostOffersTheRetryAndEachYesPostsTheSameResultAgain) {
    answerChallenge(player(7, "rival", "276", 10900));
    backend.on("PUT", kGamePath, ScriptedAnswer::json(500, "{}"));
    backend.on("PUT", kGamePath, ScriptedAnswer::json(500, "{}"));
    backend.on("PUT", kGamePath, ScriptedAnswer::noBody(204));
    finishLevel(12000);
    // Kept for comparison, as each new try replaces the layer's loading popup and the getter then
    // returns the new one.
    LoadingPopupLayer* firstLoading = layer->getLoadingPopup();

    ASSERT_TRUE(pumpUntil([&] { return layer->getErrorPopup() != nullptr; }));
    ErrorPopupLayer* retry = layer->getErrorPopup();
    EXPECT_TRUE(retry->isVisible());
    EXPECT_EQ(retry->getMessageLabel()->getString(), ScoreLayer::kRetryMessage);
    frames.advance(0.4f);
    EXPECT_FALSE(firstLoading->isVisible()) << "the loading popup is hidden on failure";
    EXPECT_EQ(layer->getChildByName(ScoreLayer::kMyBadgeName), nullptr);

    ASSERT_TRUE(ui.tap(retry->getButton1()));
    EXPECT_NE(layer->getLoadingPopup(), firstLoading) << "each try shows a new loading popup";
    // Shown again means the second failure came back: visible with its fade-out over (the tap
    // hides it with a fade, during which it still counts as visible).
    ASSERT_TRUE(pumpUntil([&] {
        return requestsTo("PUT", kGamePath).size() == 2 && retry->isVisible() &&
               retry->getNumberOfRunningActions() == 0;
    }));
    EXPECT_EQ(layer->getErrorPopup(), retry) << "one retry popup, shown again";
    // Gives the popup time to settle before it is tapped a second time.
    frames.advance(0.4f);

    ASSERT_TRUE(ui.tap(retry->getButton1()));
    ASSERT_TRUE(waitForOutcome());
    auto puts = requestsTo("PUT", kGamePath);
    ASSERT_EQ(puts.size(), 3u);
    // Whole bodies are compared, so a field that was computed afresh for a later try would fail
    // here.
    EXPECT_EQ(puts[1].body, puts[0].body);
    EXPECT_EQ(puts[2].body, puts[0].body);
}

// The second button gives up the result. The request count stays at one, so leaving does not
// quietly post again, and the start screen follows although nothing was stored by the back end.
TEST_F(ScorePostingTest, NoDropsTheResultAndGoesHome) {
    GameManager::getInstance()->setFinalPlayer(false);
    backend.on("POST", kGamesPath, ScriptedAnswer::json(500, "{}"));
    finishLevel(12000);
    ASSERT_TRUE(pumpUntil([&] { return layer->getErrorPopup() != nullptr; }));
    frames.advance(0.4f);
    ASSERT_TRUE(ui.tap(layer->getErrorPopup()->getButton2()));
    frames.advance(0.5f);
    EXPECT_TRUE(runningRootIs<StartScene>());
    EXPECT_EQ(requestsTo("POST", kGamesPath).size(), 1u);
    EXPECT_EQ(fullScreenAds(), 0u) << "no ad when the result is dropped";
}

// Calls the overlay's answer methods by hand at three moments: before its post, while the post is
// under way, and after the outcome. In none of them may a foreign answer build badges, open the
// retry popup or replace the opponent.
TEST_F(ScorePostingTest, TheOverlayActsOnlyOnTheAnswerToItsOwnPost) {
    answerChallenge(player(7, "rival", "276", 10900));
    // The delay keeps the real answer away for 400 ms, which leaves time to feed in the wrong ones
    // while the overlay is waiting.
    backend.on("PUT", kGamePath, ScriptedAnswer::noBody(204).withDelay(std::chrono::milliseconds(400)));
    // Built here without finishLevel, since that helper runs straight to the post and would skip
    // the moment before it.
    layer = ScoreLayer::create(12000, 0, {}, {}, {});
    runInScene(layer);

    // Before anything is posted.
    layer->didUpdateGame(nullptr, true);
    layer->didUpdateGame(nullptr, false);
    EXPECT_EQ(layer->getChildByName(ScoreLayer::kMyBadgeName), nullptr);
    EXPECT_EQ(layer->getErrorPopup(), nullptr);

    frames.advance(4.1f);
    ASSERT_TRUE(pumpUntil([&] { return backend.requestCount() >= 1; }));
    // While the update is on its way: a created game, and the update of another game.
    layer->didCreateGame(nullptr, true, engine::ValueMap{{"opponent", engine::Value(player(1, "stranger", "", 1))}});
    // This answer has the tag of an update but belongs to game 999, so the tag alone is not enough
    // to recognise the overlay's own request. Both objects are created with new and released here
    // once the call is over.
    auto* other = new engine::network::HttpRequest();
    other->setUrl(backend.baseUrl() + "/api/users/42/games/999");
    other->setTag("updateGame");
    auto* response = new engine::network::HttpResponse(other);
    layer->didUpdateGame(response, false);
    response->release();
    other->release();
    EXPECT_EQ(layer->getChildByName(ScoreLayer::kMyBadgeName), nullptr);
    EXPECT_EQ(layer->getErrorPopup(), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getOpponent().at("username").asString(), "rival");

    ASSERT_TRUE(waitForOutcome());
    // A late repeat of the answer changes nothing.
    layer->didUpdateGame(nullptr, false);
    EXPECT_EQ(layer->getErrorPopup(), nullptr);
    // The badges are counted because a second outcome would add another one under the same name.
    size_t badges = 0;
    for (engine::Node* child : layer->getChildren()) badges += child->getName() == ScoreLayer::kMyBadgeName ? 1 : 0;
    EXPECT_EQ(badges, 1u);
}

// The answer holds neither a game id nor players. The overlay falls back to an opponent id of -1,
// an empty name and the waiting text, and the stored opponent stays empty.
TEST_F(ScorePostingTest, ACreatedGameWithoutPlayersShowsTheWaitWithoutCrashing) {
    GameManager::getInstance()->setFinalPlayer(false);
    backend.on("POST", kGamesPath, ScriptedAnswer::json(201, R"({"status": "created"})"));
    finishLevel(12000);
    ASSERT_TRUE(waitForOutcome());
    frames.advance(2.5f);
    EXPECT_EQ(text(ScoreLayer::kTitleName), "Patience");
    EXPECT_EQ(layer->getOpponentId(), -1);
    EXPECT_EQ(find(layer, ScoreLayer::kRematchButtonName), nullptr);
    EXPECT_TRUE(GameManager::getInstance()->getOpponent().empty());
    EXPECT_EQ(label(layer->getChildByName(ScoreLayer::kOtherBadgeName), PlayerBadge::kNameLabelName)->getString(), "");
}

struct MissingKeyCase {
    const char* name;
    int id;     // -1: no "id"
    int score;  // -1000: no "score"
    const char* title;
    bool rematch;
};

class ScoreMissingKeyTest : public ScorePostingTest, public ::testing::WithParamInterface<MissingKeyCase> {};

// The outcome has to appear whichever of the two keys is absent. The case's id is also the
// expected opponent id, because -1 stands both for leaving the key out and for the overlay's
// answer when there is none.
TEST_P(ScoreMissingKeyTest, AnOpponentWithoutIdOrScoreNeverCrashesTheOutcome) {
    const MissingKeyCase& c = GetParam();
    answerChallenge(player(c.id, "rival", "276", c.score));
    backend.on("PUT", kGamePath, ScriptedAnswer::noBody(204));
    finishLevel(12000);
    ASSERT_TRUE(waitForOutcome());
    frames.advance(2.5f);
    EXPECT_EQ(text(ScoreLayer::kTitleName), c.title);
    EXPECT_EQ(find(layer, ScoreLayer::kRematchButtonName) != nullptr, c.rematch);
    EXPECT_EQ(layer->getOpponentId(), c.id);
}

// A rematch needs an id and a played game. NoId wins against 10900 but has nobody to name, and
// NoScore knows opponent 7 but is still waiting for the score, so neither shows the button.
INSTANTIATE_TEST_SUITE_P(Cases, ScoreMissingKeyTest,
                         ::testing::Values(MissingKeyCase{"NoId", -1, 10900, "You won!", false},
                                           MissingKeyCase{"NoScore", 7, -1000, "Patience", false},
                                           MissingKeyCase{"Neither", -1, -1000, "Patience", false}),
                         [](const ::testing::TestParamInfo<MissingKeyCase>& info) { return info.param.name; });

// The ad is counted straight after the tap, before any further frame runs, and the start screen is
// checked half a second later. The 1.5 s before the tap let the outcome's buttons come in.
TEST_F(ScorePostingTest, DashboardShowsTheAdAndGoesHome) {
    answerChallenge(player(7, "rival", "276", 10900));
    backend.on("PUT", kGamePath, ScriptedAnswer::noBody(204));
    finishLevel(12000);
    ASSERT_TRUE(waitForOutcome());
    frames.advance(1.5f);
    ASSERT_TRUE(ui.tapItemNamed(layer, ScoreLayer::kDashboardButtonName));
    EXPECT_EQ(fullScreenAds(), 1u);
    frames.advance(0.5f);
    EXPECT_TRUE(runningRootIs<StartScene>());
}

// The player answered a challenge as final player, and the rematch turns that round: the flag is
// cleared because a new game begins. The rematch id takes the opponent's 7, which the next post
// would send as opponent_id.
TEST_F(ScorePostingTest, RematchStartsANewVersusGameAgainstTheSameOpponent) {
    answerChallenge(player(7, "rival", "276", 10900));
    backend.on("PUT", kGamePath, ScriptedAnswer::noBody(204));
    finishLevel(12000);
    ASSERT_TRUE(waitForOutcome());
    frames.advance(1.5f);
    ASSERT_TRUE(ui.tapItemNamed(layer, ScoreLayer::kRematchButtonName));
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->getGameMode(), GameModeVersus);
    EXPECT_FALSE(game->isFinalPlayer());
    EXPECT_EQ(game->getRematchId(), 7);
    EXPECT_EQ(fullScreenAds(), 1u);
}

}  // namespace
}  // namespace scoretest
