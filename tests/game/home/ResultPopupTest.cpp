// The result popup of a past game, opened by a tap on its row after the games came from the
// back end: the outcome of each kind of game, rematch and dashboard.

#include <algorithm>
#include <climits>
#include <string>

#include "AdsManager.h"
#include "Constants.h"
#include "GameManager.h"
#include "GameMode.h"
#include "HomeTestSupport.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/Layers/GameOverViewLayer.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/Layers/SelectLevelLayer.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Scenes/Layers/VersusOutcome.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/NodeFinder.h"
#include "engine/testing/UiHarness.h"
#include "plugins/OfflineScript.h"
#include "plugins/PluginManager.h"

using namespace std::chrono_literals;

namespace hometest {
namespace {

// A player side without "score" (and, with id < 0, without "id").
std::string playerWithout(int id, const std::string& name) {
    // The closing brace is left off here and added at the return, so that the optional "id" can
    // still be appended inside the object. With id 6 the text ends in `"country": "826", "id":
    // 6}`; with -1 it ends right after the country.
    std::string json = "{\"username\": \"" + name + "\", \"country\": \"826\"";
    if (id >= 0) json += ", \"id\": " + std::to_string(id);
    return json + "}";
}

// Counts the recorded "showAds" calls whose "AdmobType" is "2"; calls with another type, or
// without that parameter, are left out. The tests compare a reading taken before an action with
// one taken after it, so ads recorded while the screen was being set up do not matter.
size_t fullScreenAds() {
    size_t count = 0;
    for (const auto& call : plugin::PluginManager::getInstance()->getCallRecorder().getCalls("showAds")) {
        auto type = call.params.find("AdmobType");
        if (type != call.params.end() && type->second == "2") ++count;
    }
    return count;
}

// Drives the whole path from a back end answer to an open popup, then offers helpers that read the
// popup by node names and label texts. The tests start with openPopup, which also sets `home`; the
// later checks on the home screen rely on that pointer.
class ResultPopupTest : public HomeTest {
protected:
    // The home screen with `game` as its only past game (from the back end), on the PAST tab,
    // after a tap on its row; the popup's animations have run.
    GameOverViewLayer* openPopup(const std::string& game) {
        // The answer has to be scripted before the screen is built, because the screen may ask for
        // its games as soon as it runs.
        answerGames(gamesPage({game}));
        home = showHome();
        if (!home) return failed("no home screen");
        // The screen can be up before the answer has arrived, so the wait is on the list itself.
        // Tapping the tab earlier could find a table without the row.
        if (!pumpUntil([&] { return !home->getPastGames().empty(); })) return failed("the games did not arrive");
        // The games' arrival fades the loading popup out again; it takes touches until then.
        frames.advance(0.4f);
        if (!tapTab(home, StartScene::kTabPast)) return failed("the PAST tab cannot be tapped");
        frames.step();
        engine::TableViewCell* cell = row(home, 0);
        if (!cell) {
            ADD_FAILURE() << "tab " << home->getSelectedTab() << " past " << home->getPastGames().size() << " popup "
                          << (home->getLoadingPopup() && home->getLoadingPopup()->isVisible()) << " table "
                          << home->getTableView()->isVisible() << " cells " << home->numberOfCellsInTableView(home->getTableView());
            return failed("no row for the past game");
        }
        // The tap goes through the touch input, not through a direct call on the table. The point
        // is given in the cell's own space, then turned into world space and into frame pixels;
        // with a visible width of 384 points it lies 153.6 points from the cell's left edge.
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        input.tap(engine::InputInjector::framePixelFor(cell->convertToWorldSpace(engine::Vec2(0.4f * visible.width, 30.f))));
        // At 1/60 s a frame this runs 150 frames, so the tests look at the popup in its settled
        // state and not halfway through an animation.
        frames.advance(2.5f);
        // Only the direct children of the home screen are searched, so the popup must be attached
        // to the screen itself to be found.
        for (engine::Node* child : home->getChildren()) {
            if (auto* popup = dynamic_cast<GameOverViewLayer*>(child)) return popup;
        }
        return failed("the tap on the row opened no popup");
    }
    // Records the failure and returns null, which lets openPopup stop with one return statement;
    // the fatal ASSERT macros cannot be used in a function that returns a value. The failure does
    // not end the calling test, so each caller must check the pointer before using it.
    static GameOverViewLayer* failed(const char* what) {
        ADD_FAILURE() << what;
        return nullptr;
    }
    static std::string text(engine::Node* popup, const char* name) {
        auto* found = label(popup, name);
        return found ? found->getString() : std::string("<none>");
    }
    static std::string chips(engine::Node* popup, const char* name) {
        engine::Node* icon = popup->getChildByName(name);
        if (!icon || icon->getChildren().empty()) return "<none>";
        auto* number = dynamic_cast<engine::Label*>(icon->getChildren().front());
        return number ? number->getString() : "<none>";
    }

    // True when a label showing `text` is shown in the running scene (every ancestor visible).
    static bool shown(const std::string& text) {
        // The text must match the whole label. The walk starts at the label and goes up to the
        // root, so one hidden ancestor is enough to make the label count as not shown. Opacity and
        // position are not looked at.
        return !engine::NodeFinder::findAll(runningRoot(), [&](engine::Node* n) {
                    auto* label = dynamic_cast<engine::Label*>(n);
                    if (!label || label->getString() != text) return false;
                    for (engine::Node* up = n; up; up = up->getParent()) {
                        if (!up->isVisible()) return false;
                    }
                    return true;
                }).empty();
    }

    // Null until openPopup has built the screen.
    StartScene* home = nullptr;
};

struct PopupCase {
    const char* name;
    std::string game;
    const char* title;
    const char* subtitle;
    const char* myScore;     // "<none>": no score labels
    const char* otherScore;
    const char* myChips;     // "<none>": no chip row
    const char* otherChips;
    const char* bellOn;      // badge name, or null for no bell
    bool rematch;
};

// The signed-in user's side with a score of 14000. The tests pass it as the challenger; cases with
// the user as the opponent build their own side.
const std::string kMe14000 = playerJson(kUserId, "me", 14000, "826");

// The fixture already derives from the test base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class PopupOutcomeTest : public ResultPopupTest, public ::testing::WithParamInterface<PopupCase> {};

// Each case runs on a fresh fixture with its game as the only past one. The checks after the first
// are mostly non-fatal, so a wrong case reports all its differing texts in one run.
TEST_P(PopupOutcomeTest, ShowsTheOutcomeOfThePastGame) {
    const PopupCase& c = GetParam();
    GameOverViewLayer* popup = openPopup(c.game);
    ASSERT_NE(popup, nullptr);
    // The highest possible order keeps the popup in front of the home screen's other children.
    EXPECT_EQ(popup->getLocalZOrder(), INT_MAX);
    EXPECT_EQ(popup->getOpacity(), 170);
    EXPECT_EQ(text(popup, GameOverViewLayer::kTitleName), c.title);
    EXPECT_EQ(text(popup, VersusOutcome::kSubtitleName), c.subtitle);
    EXPECT_EQ(text(popup, VersusOutcome::kMyScoreName), c.myScore);
    EXPECT_EQ(text(popup, VersusOutcome::kOtherScoreName), c.otherScore);
    EXPECT_EQ(chips(popup, VersusOutcome::kMyChipsName), c.myChips);
    EXPECT_EQ(chips(popup, VersusOutcome::kOtherChipsName), c.otherChips);
    engine::Node* bell = find(popup, VersusOutcome::kWinnerBellName);
    if (c.bellOn) {
        // A bell somewhere in the popup is not enough: its parent must be the winner's badge, so a
        // bell on the loser's side fails here.
        ASSERT_NE(bell, nullptr);
        EXPECT_EQ(bell->getParent(), popup->getChildByName(c.bellOn));
    } else {
        EXPECT_EQ(bell, nullptr);
    }
    // The button must be absent, not just disabled, when no rematch is expected. Dashboard is
    // required in every case, since it is the way out even for an incomplete record.
    EXPECT_EQ(find(popup, GameOverViewLayer::kRematchButtonName) != nullptr, c.rematch);
    EXPECT_NE(find(popup, GameOverViewLayer::kDashboardButtonName), nullptr);
    EXPECT_EQ(effectPlays(kSoundWin), 0u) << "the popup plays no outcome sound";
    // For a game text without an "opponent" key, even the user's own badge is expected to have an
    // empty name, although the challenger's side is there.
    const bool sides = c.game.find("\"opponent\"") != std::string::npos;
    EXPECT_EQ(label(popup->getChildByName(VersusOutcome::kMyBadgeName), PlayerBadge::kNameLabelName)->getString(),
              sides ? "me" : "");
}

// The expected chips are the score divided by 500: 14000 gives 28 and 12000 gives 24, and the
// difference is the 4 in the winner's subtitle. A rejected or expired game shows no scores or
// chips, even with 14000 on record. A score of -1 stands for a side that has not played; it shows
// the same texts as a missing score, but only the former keeps the rematch.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PopupOutcomeTest,
    ::testing::Values(
        PopupCase{"Won", gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 12000, "276")), "You won!",
                  "YOU'VE WON 4 EXTRA CHIPS", "14000", "12000", "28", "24", VersusOutcome::kMyBadgeName, true},
        PopupCase{"Lost", gameJson(32, "completed", "Art", 0, playerJson(6, "bob", 12000), playerJson(kUserId, "me", 9000)),
                  "You lost!", "NEXT TIME MORE LUCK", "9000", "12000", "18", "24", VersusOutcome::kOtherBadgeName, true},
        PopupCase{"RejectedAsChallenger", gameJson(33, "rejected", "Art", 0, kMe14000, playerJson(6, "bob", 0)), "Shame",
                  "YOUR INVITE HAS BEEN REJECTED", "<none>", "<none>", "<none>", "<none>", nullptr, true},
        PopupCase{"RejectedByMe", gameJson(34, "rejected", "Art", 0, playerJson(6, "bob", 9000), playerJson(kUserId, "me", 0)),
                  "Shame", "YOU REJECTED THE GAME", "<none>", "<none>", "<none>", "<none>", nullptr, true},
        PopupCase{"Expired", gameJson(35, "expired", "Art", 0, playerJson(6, "bob", 0), playerJson(kUserId, "me", 0)),
                  "Shame", "YOU REJECTED THE GAME", "<none>", "<none>", "<none>", "<none>", nullptr, true},
        PopupCase{"Patience", gameJson(36, "completed", "Art", 0, kMe14000, playerJson(6, "bob", -1)), "Patience",
                  "WAITING FOR OPPONENT TO PLAY", "14000", "???", "28", "<none>", nullptr, true},
        PopupCase{"Draw", gameJson(37, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 14000)), "Draw",
                  "LOOKS LIKE YOU HAVE THE SAME SCORE", "14000", "14000", "28", "28", nullptr, true},
        // Records the back end should never send: shown, never a crash, and no rematch.
        PopupCase{"OtherWithoutScore", gameJson(38, "completed", "Art", 0, kMe14000, playerWithout(6, "bob")),
                  "Patience", "WAITING FOR OPPONENT TO PLAY", "14000", "???", "28", "<none>", nullptr, false},
        PopupCase{"OtherWithoutId", gameJson(39, "completed", "Art", 0, kMe14000, playerWithout(-1, "bob")),
                  "Patience", "WAITING FOR OPPONENT TO PLAY", "14000", "???", "28", "<none>", nullptr, false},
        PopupCase{"NoOpponent", gameJson(41, "completed", "Art", 0, kMe14000, ""), "Patience",
                  "WAITING FOR OPPONENT TO PLAY", "???", "???", "<none>", "<none>", nullptr, false},
        PopupCase{"MeWithoutScore", gameJson(40, "completed", "Art", 0, playerWithout(kUserId, "me"), playerJson(6, "bob", 12000)),
                  "Patience", "WAITING FOR OPPONENT TO PLAY", "???", "12000", "<none>", "24", nullptr, false}),
    [](const ::testing::TestParamInfo<PopupCase>& info) { return info.param.name; });

TEST_F(ResultPopupTest, TheWinnersBellShowsAroundTheBadgeAndClearOfTheName) {
    GameOverViewLayer* popup = openPopup(gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 12000)));
    ASSERT_NE(popup, nullptr);
    engine::Node* badge = popup->getChildByName(VersusOutcome::kMyBadgeName);
    ASSERT_NE(badge, nullptr);
    engine::Node* bell = badge->getChildByName(VersusOutcome::kWinnerBellName);
    engine::Node* border = badge->getChildByName(PlayerBadge::kBorderName);
    engine::Node* name = badge->getChildByName(PlayerBadge::kNameLabelName);
    ASSERT_NE(bell, nullptr);
    ASSERT_NE(border, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(bell->getOpacity(), 255);
    // The bell is a disc behind the picture: part of it must stand out beyond the border,
    // and none of it may reach behind the name.
    const float bellRadius = 0.5f * bell->getContentSize().width * bell->getScaleX();
    // Content sizes do not include the node's scale, so it is multiplied in. A border 80 wide at
    // scale 0.5 has a radius of 20, and the top of the bell must then lie above 25. Both are
    // measured from the badge's origin, as bell and border are its children.
    const float borderRadius = 0.5f * border->getContentSize().width * border->getScaleX();
    EXPECT_GT(bell->getPositionY() + bellRadius, borderRadius + 5.f);
    const float nameTop = name->getPositionY() + 0.5f * name->getContentSize().height;
    EXPECT_GT(bell->getPositionY() - bellRadius, nameTop);
}

TEST_F(ResultPopupTest, ALongNameIsScaledToStayOnItsHalfOfTheScreen) {
    GameOverViewLayer* popup =
        openPopup(gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "Maximilian Alexander Featherstonehaugh", 12000)));
    ASSERT_NE(popup, nullptr);
    const float W = engine::Director::getInstance()->getWinSize().width;
    for (const char* badge : {VersusOutcome::kMyBadgeName, VersusOutcome::kOtherBadgeName}) {
        SCOPED_TRACE(badge);
        engine::Node* name = popup->getChildByName(badge)->getChildByName(PlayerBadge::kNameLabelName);
        ASSERT_NE(name, nullptr);
        // Both ends of the label are converted to world space, so the scale of the label and of
        // its parents is included; the content width alone would still be that of the unscaled
        // text. On a screen 384 points wide the name may take up at most 192.
        const float left = name->convertToWorldSpace(engine::Vec2::ZERO).x;
        const float right = name->convertToWorldSpace(engine::Vec2(name->getContentSize().width, 0.f)).x;
        EXPECT_GE(left, 0.f);
        EXPECT_LE(right, W);
        EXPECT_LE(right - left, 0.5f * W);
    }
}

TEST_F(ResultPopupTest, WithABannerOnScreenBothButtonsStandAboveIt) {
    // The setting and the scripted ad result must be in place before openPopup, which builds the
    // screen.
    engine::UserDefault::getInstance()->setBoolForKey(kUDUserHasAds, true);
    plugin::OfflineScript script = plugin::PluginManager::getInstance()->getScript();
    // The result is added to a local script object, which takes effect once it is handed back
    // through setScript.
    script.addAdsResult("show", "1", 0, "scripted");
    plugin::PluginManager::getInstance()->setScript(script);
    GameOverViewLayer* popup = openPopup(gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 12000)));
    ASSERT_NE(popup, nullptr);
    // Without a received banner the position checks below would say nothing about the case under
    // test, so the test stops here.
    ASSERT_TRUE(AdsManager::getInstance()->isBannerReceived());
    // At a height of 512 points this is about 38.9. Each button's origin, its lower edge, must not
    // lie below it.
    const float bannerTop = 0.076f * engine::Director::getInstance()->getWinSize().height;
    for (const char* name : {GameOverViewLayer::kRematchButtonName, GameOverViewLayer::kDashboardButtonName}) {
        engine::Node* button = find(popup, name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_GE(button->convertToWorldSpace(engine::Vec2::ZERO).y, bannerTop) << name;
    }
}

// The row and the popup each derive their texts from the same record, here with an opponent score
// of -1. The test holds them together, so a change to how one of them treats that score shows up
// as a disagreement.
TEST_F(ResultPopupTest, ARowAndItsPopupAgreeWhileTheOpponentHasNotPlayed) {
    GameOverViewLayer* popup = openPopup(gameJson(36, "completed", "Art", 0, kMe14000, playerJson(6, "bob", -1)));
    ASSERT_NE(popup, nullptr);
    engine::TableViewCell* cell = row(home, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(labelText(cell, "worldLbl"), "WAITING FOR OPPONENT IN ART CLASS");
    EXPECT_EQ(buttons(cell)->getChildByName("chipsItem"), nullptr) << "no chips are won before the opponent plays";
    EXPECT_EQ(text(popup, GameOverViewLayer::kTitleName), "Patience");
    EXPECT_EQ(text(popup, VersusOutcome::kSubtitleName), "WAITING FOR OPPONENT TO PLAY");
}

TEST_F(ResultPopupTest, RematchSetsUpANewGameAgainstTheSameOpponentWithoutAnAd) {
    GameOverViewLayer* popup = openPopup(gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 12000)));
    ASSERT_NE(popup, nullptr);
    // Set to true first, so that the later check proves the rematch cleared it and does not just
    // read a value that was false already.
    GameManager::getInstance()->setFinalPlayer(true);
    const size_t adsBefore = fullScreenAds();
    ASSERT_TRUE(ui.tapItemNamed(popup, GameOverViewLayer::kRematchButtonName));
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->getGameMode(), GameModeVersus);
    EXPECT_FALSE(game->isFinalPlayer());
    // This is the id of bob, the other side of the game, and not the id of the game, which is 31.
    EXPECT_EQ(game->getRematchId(), 6);
    EXPECT_EQ(fullScreenAds(), adsBefore);
    SelectWorldLayer* worlds = nullptr;
    // Each pass overwrites `worlds`, so the break is what keeps a match. If no child matches, the
    // pointer ends up null and the assertion below catches it.
    for (engine::Node* child : popup->getChildren()) {
        if ((worlds = dynamic_cast<SelectWorldLayer*>(child))) break;
    }
    ASSERT_NE(worlds, nullptr);
    EXPECT_EQ(worlds->getLocalZOrder(), GameOverViewLayer::kWorldSelectionZOrder);
    engine::Node* blur = worlds->getChildByName(GameOverViewLayer::kWorldSelectionBlurName);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->getLocalZOrder(), -1);
}

TEST_F(ResultPopupTest, TheRematchPickerStandsOverThePopupUntilItGoes) {
    GameOverViewLayer* popup = openPopup(gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 12000)));
    ASSERT_NE(popup, nullptr);
    // Checked before the picker opens, so that the later "not shown" results cannot come from a
    // text that was never there.
    ASSERT_TRUE(shown("You won!"));
    ASSERT_TRUE(ui.tapItemNamed(popup, GameOverViewLayer::kRematchButtonName));
    frames.advance(1.f);
    SelectWorldLayer* worlds = nullptr;
    for (engine::Node* child : popup->getChildren()) {
        if ((worlds = dynamic_cast<SelectWorldLayer*>(child))) break;
    }
    ASSERT_NE(worlds, nullptr);
    // The picker is a child of the popup, so hiding the popup node itself would hide the picker
    // too. The popup's own content has to go while the node stays visible, which is why the
    // picker's title is checked right after these texts.
    for (const char* text : {"You won!", "YOU'VE WON 4 EXTRA CHIPS", "Rematch", "Dashboard", "14000", "12000"}) {
        EXPECT_FALSE(shown(text)) << "the popup still shows \"" << text << "\" with the picker open";
    }
    EXPECT_TRUE(shown("PICK A CLASS"));
    // A tap where Rematch was belongs to the picker: no second picker opens.
    engine::Node* rematch = engine::UiHarness::findMenuItem(popup, GameOverViewLayer::kRematchButtonName);
    ASSERT_NE(rematch, nullptr);
    // A raw tap at the centre of the button's place is used, because the question is who receives
    // a touch there, not whether the button itself works.
    input.tap(engine::InputInjector::framePixelFor(rematch->convertToWorldSpace(
        engine::Vec2(0.5f * rematch->getContentSize().width, 0.5f * rematch->getContentSize().height))));
    frames.step();
    size_t pickers = 0;
    // Each comparison adds 0 or 1, so the sum is the number of pickers among the direct children.
    for (engine::Node* child : popup->getChildren()) pickers += dynamic_cast<SelectWorldLayer*>(child) != nullptr;
    EXPECT_EQ(pickers, 1u);

    // PLAY hands over to the level selection, whose back opens a new world selection: the
    // popup stays hidden all the way.
    ASSERT_TRUE(ui.tapItemNamed(worlds, SelectWorldLayer::kPlayButtonName));
    frames.advance(1.f);
    // The whole subtree is searched here, so the level selection may sit at any depth below the
    // popup.
    ASSERT_NE(engine::NodeFinder::findAll(popup, [](engine::Node* n) { return dynamic_cast<SelectLevelLayer*>(n) != nullptr; })
                  .size(),
              0u);
    EXPECT_FALSE(shown("You won!"));
    ASSERT_TRUE(ui.tapItemNamed(popup, SelectLevelLayer::kBackButtonName));
    frames.advance(1.f);
    EXPECT_FALSE(shown("You won!"));
    // The world selection found earlier handed over to the level selection, so its pointer must
    // not be used again; the new one is looked up from the start.
    worlds = nullptr;
    for (engine::Node* child : popup->getChildren()) {
        if ((worlds = dynamic_cast<SelectWorldLayer*>(child))) break;
    }
    ASSERT_NE(worlds, nullptr);

    // The picker's back: the popup as it was, and its Dashboard closes it.
    ASSERT_TRUE(ui.tapItemNamed(worlds, SelectWorldLayer::kBackButtonName));
    frames.advance(0.5f);
    EXPECT_TRUE(shown("You won!"));
    EXPECT_TRUE(shown("Dashboard"));
    ASSERT_TRUE(ui.tapItemNamed(popup, GameOverViewLayer::kDashboardButtonName));
    // After the close the popup pointer may be dangling, so only the children of the home screen
    // are looked at.
    frames.step(2);
    for (engine::Node* child : home->getChildren()) EXPECT_EQ(dynamic_cast<GameOverViewLayer*>(child), nullptr);
}

TEST_F(ResultPopupTest, DashboardClosesThePopupAndLeavesTheHomeAsItWas) {
    GameOverViewLayer* popup = openPopup(gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 12000)));
    ASSERT_NE(popup, nullptr);
    // Taken with the popup open, so it includes the popup; closing must bring the count down by
    // exactly one. A blur or picker left behind on the home screen would show up here.
    const size_t children = home->getChildren().size();
    const size_t adsBefore = fullScreenAds();
    ASSERT_TRUE(ui.tapItemNamed(popup, GameOverViewLayer::kDashboardButtonName));
    frames.step(2);
    EXPECT_EQ(home->getChildren().size(), children - 1);
    for (engine::Node* child : home->getChildren()) EXPECT_EQ(dynamic_cast<GameOverViewLayer*>(child), nullptr);
    // The same scene must still be running: closing the popup may not rebuild the home screen,
    // which would lose the selected tab and the loaded games.
    EXPECT_EQ(runningRoot(), home);
    EXPECT_EQ(home->getSelectedTab(), StartScene::kTabPast);
    EXPECT_EQ(home->getPastGames().size(), 1u);
    EXPECT_TRUE(home->getTableView()->isVisible());
    EXPECT_EQ(fullScreenAds(), adsBefore);
    // The home screen takes taps again: a second tap opens a new popup.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The row is looked up again and tapped at the same point as in openPopup. Exactly one popup
    // proves both that touches reach the table again and that the closed popup is not still
    // attached.
    input.tap(engine::InputInjector::framePixelFor(row(home, 0)->convertToWorldSpace(engine::Vec2(0.4f * visible.width, 30.f))));
    size_t popups = 0;
    for (engine::Node* child : home->getChildren()) popups += dynamic_cast<GameOverViewLayer*>(child) != nullptr;
    EXPECT_EQ(popups, 1u);
}

TEST_F(ResultPopupTest, ATapOnAPastRowShowsThePopupOverABlurredHome) {
    GameOverViewLayer* popup = openPopup(gameJson(31, "completed", "Art", 0, kMe14000, playerJson(6, "bob", 12000)));
    ASSERT_NE(popup, nullptr);
    bool blurred = false;
    for (engine::Node* child : popup->getChildren()) {
        // The backdrop has no name checked here; it is recognised as a sprite directly under the
        // popup with order -1, which places it behind the popup's other content.
        if (child->getLocalZOrder() == -1 && dynamic_cast<engine::Sprite*>(child)) blurred = true;
    }
    EXPECT_TRUE(blurred);
}

}  // namespace
}  // namespace hometest
