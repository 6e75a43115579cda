// The home screen: its lists from the games cache and the back end, its tabs, PLAY and
// DECLINE on an invitation, the buttons that lead elsewhere and the back key.

#include <atomic>
#include <functional>
#include <thread>

#include "GameManager.h"
#include "GameMode.h"
#include "HomeTestSupport.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/AwardScene.h"
#include "Scenes/GameScene.h"
#include "Scenes/RankingScene.h"
#include "Scenes/StartScene.h"
#include "Scenes/Layers/HudLayer.h"
#include "Scenes/NewGameScene.h"
#include "Scenes/Layers/SelectLevelLayer.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Helpers/PopupLayer.h"
#include "engine/testing/NodeFinder.h"
#include "engine/testing/UiHarness.h"
#include "engine/testing/InputInjector.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"

using namespace std::chrono_literals;

namespace hometest {
namespace {

const std::string kMe = playerJson(kUserId, "me", -1);
const std::string kAlice = playerJson(5, "alice", 900, "826");

std::string invitation(double id = 7, const std::string& world = "sCiEnce", int level = 2) {
    return gameJson(id, "created", world, level, kAlice, kMe);
}

// Used to count the requests for the games list. Several tests spell the same path with 42 in
// their scripted answers, so kUserId and those literals have to agree.
std::string gamesPath() { return "/api/users/" + std::to_string(kUserId) + "/games"; }

// A screen that has no loading popup counts as not showing one, so a wait for "not shown" ends at
// once in that case.
bool popupShown(StartScene* home) { return home->getLoadingPopup() && home->getLoadingPopup()->isVisible(); }

// Looks the button up by name inside the row's "btnMenu". A null cell, a row without the menu, an
// unknown name or a child that is no MenuItem all give null, so callers can pass the result of
// row() straight in.
engine::MenuItem* rowButton(engine::TableViewCell* cell, const std::string& name) {
    engine::Menu* menu = cell ? dynamic_cast<engine::Menu*>(cell->getChildByName("btnMenu")) : nullptr;
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByName(name)) : nullptr;
}

// One game for each tab: 7 has me as opponent, 8 has me as challenger and 9 is completed. The test
// follows them from the empty screen through the single request to the row on each tab.
TEST_F(HomeTest, FillsTheThreeTabsFromTheBackEndWhenNoCacheExists) {
    // The delay holds the answer back long enough for the empty state to be checked first. Without
    // it the games could arrive while showHome() is still running and the label checks below would
    // fail.
    answerGames(gamesPage({invitation(),
                           gameJson(8, "created", "art", 0, playerJson(kUserId, "me", 1500), playerJson(6, "bob", -1)),
                           gameJson(9, "completed", "Math", 1, playerJson(kUserId, "me", 2000), playerJson(7, "carol", 800))}),
                1500ms);
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getSelectedTab(), StartScene::kTabInvites);
    ASSERT_NE(home->getNoGamesLabel(), nullptr);
    EXPECT_EQ(home->getNoGamesLabel()->getString(), "NO GAMES FOUND");
    EXPECT_TRUE(home->getNoGamesLabel()->isVisible());

    // The answer arrives asynchronously, so the frames have to be pumped until the list fills. The
    // label and the table are checked after that, as they change places along with the list.
    ASSERT_TRUE(pumpUntil([&] { return !home->getInvitedGames().empty(); }));
    // Opening the screen costs exactly one request for the games, not one for each tab.
    EXPECT_EQ(requestsTo("GET", gamesPath()).size(), 1u);
    EXPECT_FALSE(home->getNoGamesLabel()->isVisible());
    EXPECT_TRUE(home->getTableView()->isVisible());

    // INVITES: the challenger's row, the world upper-cased, PLAY left of DECLINE.
    engine::TableViewCell* cell = row(home, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(labelText(cell, "nameLbl"), "alice");
    EXPECT_EQ(labelText(cell, "worldLbl"), "WANTS TO PLAY SCIENCE CLASS");
    EXPECT_TRUE(cell->getChildByName("flagNode")->isVisible());
    engine::MenuItem* play = rowButton(cell, "playButton");
    engine::MenuItem* decline = rowButton(cell, "declineButton");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(decline, nullptr);
    // Both buttons of row 0 carry tag 1: the tags count the rows from 1, not from 0. The test with
    // the bad tag relies on a number beyond the list being ignored.
    EXPECT_EQ(play->getTag(), 1);
    EXPECT_EQ(decline->getTag(), 1);
    EXPECT_LT(play->getPositionX(), decline->getPositionX());
    EXPECT_FLOAT_EQ(decline->getPositionX(), 0.f);

    // CURRENT: the recycled row loses its buttons.
    ASSERT_TRUE(tapTab(home, StartScene::kTabCurrent));
    EXPECT_EQ(home->getSelectedTab(), StartScene::kTabCurrent);
    // The row is fetched again after each change of tab, because the table then shows another list
    // and the earlier pointer need not be the cell at index 0 any more.
    cell = row(home, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(labelText(cell, "nameLbl"), "bob");
    EXPECT_EQ(labelText(cell, "worldLbl"), "PLAYING ART CLASS");
    // The menu node itself stays in the cell and is emptied. A button left over from the
    // invitation would still be tappable on a game that cannot be accepted or declined.
    ASSERT_NE(buttons(cell), nullptr);
    EXPECT_TRUE(buttons(cell)->getChildren().empty());
    EXPECT_FALSE(cell->getChildByName("flagNode")->isVisible());

    // PAST: a win by 1200 points brings 2 chips.
    ASSERT_TRUE(tapTab(home, StartScene::kTabPast));
    cell = row(home, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(labelText(cell, "nameLbl"), "carol");
    EXPECT_EQ(labelText(cell, "worldLbl"), "WON IN MATH CLASS");
    // The chips sit in the same "btnMenu" as PLAY and DECLINE, as an item with its own label, so
    // rowButton() finds them too.
    engine::MenuItem* chips = rowButton(cell, "chipsItem");
    ASSERT_NE(chips, nullptr);
    EXPECT_EQ(labelText(chips, "chipsLbl"), "YOU WON 2");
}

// The games reach the screen from the memory of the worker that wrote the cache, not from the
// file: what the screen shows must still be exactly what a fresh read of that file gives.
TEST_F(HomeTest, TheListsAfterTheGamesArriveAreWhatAFreshReadOfTheCacheFileGives) {
    // The cache starts with one other game, so the lists are not empty at first and the new
    // content has to replace it.
    writeGameList({invitation(1)}, {}, {});
    // Members the file cannot hold as they came (nulls, an escaped NUL), numbers of every kind,
    // escapes, a long text and a game of an unknown status among the three groups.
    auto with = [](std::string game, const std::string& members) { return game.insert(game.size() - 1, ", " + members); };
    const std::string odd = R"("note": null, "tags": [null, "a\u0000b", 1.5, 4294967296, -7, true, {"x": null}], )"
                            R"("text": "caf\u00e9 \"quoted\" \n", "long": ")" +
                            std::string(300, 'l') + "\"";
    // Game 23 is completed and 24 rejected, and both belong to the past list, hence the wait for a
    // size of 2 below. Game 25, with the unknown status, must not add to the invited or past
    // lists, whose sizes are checked.
    answerGames(gamesPage({with(invitation(21), odd),
                           with(gameJson(22, "created", "art", 0, playerJson(kUserId, "me", 1500), playerJson(6, "bob", -1)), odd),
                           with(gameJson(23, "completed", "Math", 1, playerJson(kUserId, "me", 2000), playerJson(7, "carol", 800)), odd),
                           gameJson(24, "rejected", "Math", 2, playerJson(kUserId, "me", 0), playerJson(8, "dan", 10)),
                           gameJson(25, "paused", "Math", 3, playerJson(kUserId, "me", 0), playerJson(9, "eve", 10))}));
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return home->getPastGames().size() == 2; }));

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + "GameList.plist";
    const engine::ValueMap fresh = files->getValueMapFromFile(path);
    // Without this stop an unreadable file would leave the comparisons below with nothing real to
    // compare against.
    ASSERT_FALSE(fresh.empty());
    // These compare by value, element by element. Whether the lists are the same objects is a
    // separate question, answered by the address checks further down.
    EXPECT_EQ(home->getInvitedGames(), engine::valueForKey(fresh, "invited").asValueVector());
    EXPECT_EQ(home->getCreatedGames(), engine::valueForKey(fresh, "created").asValueVector());
    EXPECT_EQ(home->getPastGames(), engine::valueForKey(fresh, "past").asValueVector());
    ASSERT_EQ(home->getInvitedGames().size(), 1u);
    const engine::ValueMap& game = home->getInvitedGames()[0].asValueMap();
    EXPECT_EQ(game.count("note"), 0u) << "the file holds no null";
    EXPECT_EQ(engine::valueForKey(game, "tags").asValueVector().at(0), engine::Value("a")) << "nor a NUL";

    // The lists are the kept content itself: neither read from the file again nor copied.
    const std::shared_ptr<const engine::ValueMap> kept = files->getSharedValueMapFromFile(path);
    // Compares addresses, not contents: the screen's list has to be the very vector inside the
    // shared map. An equal copy would pass the checks above and fail here.
    EXPECT_EQ(&home->getPastGames(), &engine::valueForKey(*kept, "past").asValueVector());
    // A home screen built afterwards shows the same content.
    StartScene* next = StartScene::create();
    // No frame runs between create() and the check below, so the new screen must have picked up
    // the kept lists while it was being made.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(&next->getInvitedGames(), &home->getInvitedGames());
}

// The first screen makes the request that starts the five minutes. The second is built moments
// later, so it has to live from the cache alone.
TEST_F(HomeTest, ShowsTheCacheAndAsksNothingWithinFiveMinutesOfTheLastGamesRequest) {
    answerGames(gamesPage({invitation()}));
    StartScene* first = showHome();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !first->getInvitedGames().empty(); }));
    settle();
    ASSERT_EQ(requestsTo("GET", gamesPath()).size(), 1u);

    StartScene* second = StartScene::create();
    ASSERT_NE(second, nullptr);
    // This screen is never put into a scene, so nothing else holds it while settle() runs. The
    // release() at the end pairs with this.
    second->retain();
    // Checked before any frame runs: the invitation must come out of create() itself, not from a
    // later answer.
    ASSERT_EQ(second->getInvitedGames().size(), 1u);
    EXPECT_TRUE(second->getTableView()->isVisible());
    EXPECT_FALSE(second->getNoGamesLabel()->isVisible());
    // Gives an unwanted second request the time to reach the back end. Counting straight after
    // create() could miss it.
    settle();
    EXPECT_EQ(requestsTo("GET", gamesPath()).size(), 1u);
    second->release();
}

// The cache holds one invitation and no current games, so INVITES shows the table and CURRENT the
// label. Going back checks that the switch works in both directions.
TEST_F(HomeTest, SwitchingToAnEmptyTabShowsTheEmptyLabelAndBack) {
    writeGameList({invitation()}, {}, {});
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->getTableView()->isVisible());
    EXPECT_FALSE(home->getNoGamesLabel()->isVisible());

    ASSERT_TRUE(tapTab(home, StartScene::kTabCurrent));
    EXPECT_FALSE(home->getTableView()->isVisible());
    EXPECT_TRUE(home->getNoGamesLabel()->isVisible());
    // The selected tab is shown disabled, the others enabled.
    auto* current = dynamic_cast<engine::MenuItem*>(home->getTabMenu()->getChildByTag(StartScene::kTabCurrent));
    auto* invites = dynamic_cast<engine::MenuItem*>(home->getTabMenu()->getChildByTag(StartScene::kTabInvites));
    EXPECT_FALSE(current->isEnabled());
    EXPECT_TRUE(invites->isEnabled());

    ASSERT_TRUE(tapTab(home, StartScene::kTabInvites));
    EXPECT_TRUE(home->getTableView()->isVisible());
    EXPECT_FALSE(home->getNoGamesLabel()->isVisible());
}

TEST_F(HomeTest, PlayStoresTheVersusStateAndStartsTheLevelThroughBlack) {
    // The id has seven digits on purpose: written with six significant digits it would become
    // 1.23457e+06, and the exact comparison with 1234567 below would fail.
    writeGameList({gameJson(1234567, "created", "Science", 2, kAlice, kMe)}, {}, {});
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    // A leftover rematch id, so that the -1 expected after PLAY proves a reset and not just an
    // untouched default.
    GameManager::getInstance()->setRematchId(99);

    ASSERT_TRUE(ui.tap(rowButton(row(home, 0), "playButton")));
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->getGameMode(), GameModeVersus);
    EXPECT_TRUE(game->isFinalPlayer());
    EXPECT_EQ(game->getRematchId(), -1);  // reset first
    EXPECT_DOUBLE_EQ(game->getGameId(), 1234567.0);
    EXPECT_EQ(engine::valueForKey(game->getOpponent(), "username").asString(), "alice");
    EXPECT_EQ(engine::valueForKey(game->getMe(), "id").asInt(), kUserId);

    // One frame makes the transition the running scene. While it lasts, getRunningScene() gives
    // the fade and not the level, which is why its colour and duration are read here.
    frames.step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B(0, 0, 0));
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
    // 0.5 s is longer than the 0.3 s fade, so the level has taken over as the running scene by
    // then.
    frames.advance(0.5f);
    auto* level = dynamic_cast<GameScene*>(runningRoot());
    ASSERT_NE(level, nullptr);
    // The world reaches the level as the game spells it; the upper case belongs to the row's
    // label.
    EXPECT_EQ(level->getWorld(), "Science");
    EXPECT_EQ(level->getLevel(), 2);
}

TEST_F(HomeTest, DeclineSendsTheRejectionAndKeepsTheSpinnerUntilTheGamesArrive) {
    writeGameList({invitation(7)}, {}, {});
    // Set while the PUT is being answered and read both by the games answer and by this test's
    // waiting loop. It is atomic because these do not all run on one thread.
    std::atomic<bool> declined{false};
    backend.on("PUT", "/api/users/42/games/7", testbackend::ScriptedAnswer::computed([&](const testbackend::RecordedRequest&) {
                   declined = true;
                   return testbackend::ScriptedAnswer::noBody(204);
               }));
    backend.on("GET", "/api/users/42", testbackend::ScriptedAnswer::json(200, "{\"chips\": 10}").always());
    const std::string before = gamesPage({invitation(7)});
    const std::string after = gamesPage({gameJson(7, "rejected", "sCiEnce", 2, kAlice, kMe)});
    backend.on("GET", "/api/users/42/games.*",
               testbackend::ScriptedAnswer::computed([&](const testbackend::RecordedRequest&) {
                   // The page is chosen when the request comes in: with the invitation before the
                   // PUT, with the game rejected after it. The delay keeps a gap between the 204
                   // and the new games.
                   return testbackend::ScriptedAnswer::json(200, declined ? after : before).withDelay(200ms);
               }).always());
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    // Lets the request made on opening, answered after 200 ms, finish before the tap. If it were
    // still under way, its old page could be taken for the refresh that follows the decline.
    settle(400ms);

    ASSERT_TRUE(ui.tap(rowButton(row(home, 0), "declineButton")));
    EXPECT_TRUE(popupShown(home));
    ASSERT_TRUE(backend.waitForRequests(1, 5s));
    ASSERT_TRUE(pumpUntil([&] { return declined.load(); }));
    const auto puts = requestsTo("PUT", "/api/users/42/games/7");
    ASSERT_EQ(puts.size(), 1u);
    const rapidjson::Document body = testbackend::TestBackend::parseJson(puts[0].body);
    // rapidjson's operator[] needs an object, so the type is asserted before any member is read;
    // the raw body is printed if it is something else.
    ASSERT_TRUE(body.IsObject()) << puts[0].body;
    EXPECT_STREQ(body["status"].GetString(), "rejected");
    EXPECT_EQ(body["score"].GetInt(), 0);
    EXPECT_EQ(body["chips_spend"].GetInt(), 0);
    EXPECT_TRUE(body["products"].IsArray() && body["products"].Empty());

    // The 204 alone does not take the spinner down: the refreshed games do.
    ASSERT_TRUE(pumpUntil([&] { return !home->getPastGames().empty(); }));
    EXPECT_TRUE(home->getInvitedGames().empty());
    // The popup goes away with a fade of 0.3 s, so it may still be visible in the frame in which
    // the games arrive.
    frames.advance(0.5f);
    EXPECT_FALSE(popupShown(home));
    // INVITES is still the selected tab and its only game has moved to the past list, so the empty
    // label shows.
    EXPECT_TRUE(home->getNoGamesLabel()->isVisible());
    ASSERT_TRUE(tapTab(home, StartScene::kTabPast));
    EXPECT_EQ(labelText(row(home, 0), "worldLbl"), "REJECTED BY ME");
}

TEST_F(HomeTest, AFailedDeclineTakesTheSpinnerDownAndKeepsTheInvitation) {
    writeGameList({invitation(7)}, {}, {});
    // No refreshed games are needed in this case: the failure itself has to take the spinner down,
    // unlike the success, which waits for the new list.
    backend.on("PUT", "/api/users/42/games/7", testbackend::ScriptedAnswer::json(500, "{}"));
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(ui.tap(rowButton(row(home, 0), "declineButton")));
    EXPECT_TRUE(popupShown(home));
    ASSERT_TRUE(pumpUntil([&] { return !popupShown(home); }));
    EXPECT_EQ(requestsTo("PUT", "/api/users/42/games/7").size(), 1u);
    // The row is not removed in advance of the answer, so after a failure there is nothing to put
    // back and the player can try again.
    EXPECT_EQ(home->getInvitedGames().size(), 1u);
    EXPECT_EQ(labelText(row(home, 0), "nameLbl"), "alice");
}

TEST_F(HomeTest, ASpinnerWhoseGamesRefreshNeverComesGoesAwayAfterTheTimeOut) {
    writeGameList({invitation(7)}, {}, {});
    backend.on("PUT", "/api/users/42/games/7", testbackend::ScriptedAnswer::noBody(204));
    // The games refresh fails: the client tells nobody.
    backend.on("GET", "/api/users/42/games.*", testbackend::ScriptedAnswer::json(500, "{}").always());
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(ui.tap(rowButton(row(home, 0), "declineButton")));
    // The first request belongs to opening the screen, the second to the refresh after the 204.
    // Waiting for two makes sure the refresh has really been tried.
    ASSERT_TRUE(pumpUntil([&] { return requestsTo("GET", gamesPath()).size() >= 2; }));
    // Gives the failed answer time to be handled, so that the next check shows it leaves the
    // spinner up.
    settle();
    EXPECT_TRUE(popupShown(home));
    // The time-out has been running since before this point, through the pumping and settle(), so
    // 5 s are left as a margin. The 6 s that follow then end at least 1 s past the limit.
    frames.advance(StartScene::kDeclineRefreshTimeout - 5.f);
    EXPECT_TRUE(popupShown(home));
    frames.advance(6.f);
    EXPECT_FALSE(popupShown(home));
    EXPECT_EQ(home->getInvitedGames().size(), 1u);
}

TEST_F(HomeTest, ButtonsWithoutASenderItemOrWithABadTagDoNothing) {
    writeGameList({invitation(7)}, {}, {});
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    // Two wrong senders: none at all, and a node that is not a menu item. Neither has a row to act
    // on.
    home->didClickPlay(nullptr);
    home->didClickDecline(home);
    engine::MenuItem* stray = rowButton(row(home, 0), "playButton");
    ASSERT_NE(stray, nullptr);
    // There is one invitation, so tag 5 names a row that does not exist. Using it as an index
    // without a range check would read past the end of the list.
    stray->setTag(5);
    home->didClickPlay(stray);
    home->didClickDecline(stray);
    settle();
    // The mode is still the single one, no PUT went out and the scene is the same: neither handler
    // did the first part of its work before noticing the bad sender.
    EXPECT_EQ(GameManager::getInstance()->getGameMode(), GameModeSingle);
    EXPECT_FALSE(popupShown(home));
    EXPECT_TRUE(requestsTo("PUT", "/api/users/42/games/7").empty());
    EXPECT_EQ(runningRoot(), home);
}

TEST_F(HomeTest, TheSettingsIconNeedsAStoredProfile) {
    // The pass without a profile has to come first, as User.plist stays in the writable directory
    // once it is written. Each pass builds its own screen, since a new one is what looks for the
    // profile.
    for (bool withProfile : {false, true}) {
        SCOPED_TRACE(withProfile);
        if (withProfile) writeUserPlist();
        StartScene* home = StartScene::create();
        ASSERT_NE(home, nullptr);
        home->retain();
        engine::Node* menu = home->getChildByName("settingsMenu");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->isVisible(), withProfile);
        home->release();
    }
}

TEST_F(HomeTest, TheChipCounterSitsAboveTheContentAndShowsTheChips) {
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    HudLayer* hud = nullptr;
    // The counter is found by its type among the direct children, so it has to be added to the
    // home screen itself and not to a layer inside it for this test to find it.
    for (engine::Node* child : home->getChildren()) {
        if (auto* found = dynamic_cast<HudLayer*>(child)) hud = found;
    }
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->getLocalZOrder(), HudLayer::kZOrder);
    EXPECT_NE(hud->getChipsLabel(), nullptr);  // signed in
}

TEST_F(HomeTest, TheBackKeyIsLeftToOthers) {
    writeGameList({invitation(7)}, {}, {});
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    // Counts the key releases that get past the home screen. If the screen kept the key for itself
    // this would stay 0, and if it acted on it the running root would change.
    int released = 0;
    auto* sentinel = engine::EventListenerKeyboard::create();
    sentinel->onKeyReleased = [&](engine::EventKeyboard::KeyCode, engine::Event*) { ++released; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        sentinel, engine::Director::getInstance()->getRunningScene());
    input.pressBack();
    frames.step(5);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(runningRoot(), home);
}

TEST_F(HomeTest, RankingAndAwardsOpenTheirScreensThroughTheMenuColourAndBackLeadsHome) {
    struct Case {
        // The destination is told by a dynamic_cast, and a type cannot be stored as data, so each
        // case carries a small function that does the check.
        const char* item;
        std::function<bool(engine::Node*)> isDestination;
    };
    const Case cases[] = {
        {"rankingButton", [](engine::Node* root) { return dynamic_cast<RankingScene*>(root) != nullptr; }},
        {"awardsButton", [](engine::Node* root) { return dynamic_cast<AwardScene*>(root) != nullptr; }},
    };
    engine::Node* home = showHome();
    ASSERT_NE(home, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // From the second case on, this also checks where Back led in the case before.
        ASSERT_NE(dynamic_cast<StartScene*>(home), nullptr);
        // Only the growth of the count is compared, because sounds may already have been played
        // before the tap.
        const size_t callsBefore = audio->calls().size();
        ASSERT_TRUE(ui.tapItemNamed(home, c.item));
        EXPECT_GT(audio->calls().size(), callsBefore) << "the click";
        frames.step();
        auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->getFadeColor(), engine::Color3B(98, 221, 251));
        frames.advance(0.5f);
        engine::Node* screen = runningRoot();
        ASSERT_TRUE(c.isDestination(screen));
        ASSERT_TRUE(ui.tapItemNamed(screen, "back"));
        frames.advance(0.5f);
        // Coming back goes through another scene change, so the earlier pointer must not be used
        // again; the next case taps on the screen that is running now.
        home = runningRoot();
    }
    EXPECT_NE(dynamic_cast<StartScene*>(home), nullptr);
}

// Same fade and colour as for the ranking and the awards, but without the way back.
TEST_F(HomeTest, StartNewGameOpensTheNewGameScreenThroughTheMenuColour) {
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(ui.tapItemNamed(home, "startNewGameButton"));
    frames.step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B(98, 221, 251));
    frames.advance(0.5f);
    EXPECT_NE(dynamic_cast<NewGameScene*>(runningRoot()), nullptr);
}

// The home screen with a way to ask for a screen that could not be made.
class UnmadeScreenHome : public StartScene {
public:
    // Gives this class its own create(); the inherited one would make a plain StartScene without
    // the method below.
    CREATE_FUNC(UnmadeScreenHome)
    void openAScreenThatCouldNotBeMade() { leaveFor(nullptr, "test screen"); }
};

TEST_F(HomeTest, AScreenThatCannotBeMadeTellsThePlayerAndTheHomeScreenStays) {
    UnmadeScreenHome* home = UnmadeScreenHome::create();
    ASSERT_NE(home, nullptr);
    // The steps of showHome() are repeated here because that helper creates a StartScene by itself
    // and cannot take this subclass.
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(home);
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
    frames.advance(0.4f);

    // The second attempt shows that closing the message leaves the screen able to fail, and tell
    // the player, once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        home->openAScreenThatCouldNotBeMade();
        frames.advance(0.4f);
        ErrorPopupLayer* popup = home->getErrorPopup();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->getMessageLabel()->getString(), "Something went wrong, please try again.");
        ASSERT_NE(popup->getButton1(), nullptr);
        // Calls the button directly and not through a touch, so this does not depend on where the
        // popup places it.
        popup->getButton1()->activate();
        frames.advance(0.4f);
        EXPECT_FALSE(popup->isVisible());
        EXPECT_EQ(runningRoot(), home);
    }
}

}  // namespace
}  // namespace hometest

namespace hometest {
namespace {

// The frame pixel at the middle of `item`.
engine::Vec2 middleOf(engine::Node* item) {
    // The node's own box runs from (0, 0) to its content size; the transform carries it through
    // the scales and positions of all its parents. A 100 by 40 item thus gives the world point
    // where its (50, 20) lands, which is then turned into a frame pixel for the injector. The item
    // must not be null.
    const engine::Rect box =
        item->getNodeToWorldTransform().apply(engine::Rect(0.f, 0.f, item->getContentSize().width, item->getContentSize().height));
    return engine::InputInjector::framePixelFor(engine::Vec2(box.getMidX(), box.getMidY()));
}

// Looks at direct children and at visible ones: a popup that was made but is hidden does not count
// as open.
bool holdsPopup(engine::Node* screen) {
    for (engine::Node* child : screen->getChildren()) {
        if (dynamic_cast<PopupLayer*>(child) && child->isVisible()) return true;
    }
    return false;
}

// Six quick taps where "Start new game" is: each screen that opens puts a button under the
// same finger (the random game, the world card, the level card). The run began before the
// new-game screen appeared, so however fast or slow it goes on, that screen takes none of its
// taps (and no level starts); the next tap after a pause counts.
TEST_F(HomeTest, RapidTapsOnStartNewGameDoNotFallThroughIntoAGame) {
    const int gaps[] = {6, 8, 15};  // frames between taps: 0.1 s, 0.13 s and 0.25 s
    for (int gap : gaps) {
        SCOPED_TRACE(gap);
        // Each pass starts again from a new home screen, so one rhythm of taps cannot influence
        // the next.
        writeUserPlist();
        answerGames(gamesPage({}));
        StartScene* home = showHome();
        ASSERT_NE(home, nullptr);
        // The games' answer comes on the client's thread, however late on a loaded machine;
        // the loading popup swallows touches until it is down.
        ASSERT_TRUE(pumpUntil([&] { return !popupShown(home); }));
        engine::MenuItem* start = engine::UiHarness::findMenuItem(home, "startNewGameButton");
        ASSERT_NE(start, nullptr);
        // Taken once, before the run. The taps must keep hitting this point of the glass while
        // other screens come up under it, so it may not be worked out again from the new screens.
        const engine::Vec2 at = middleOf(start);
        for (int i = 0; i < 6; ++i) {
            // With 60 frames to the second, six gaps of 6 frames last 0.6 s and six of 15 last 1.5
            // s. The slow run therefore goes on well after the new-game screen has appeared, which
            // a mere block during the fade would not cover.
            input.tap(at, 1);
            frames.step(gap);
        }
        // Ends the transition and is also the pause that ends the run, so the tap further down
        // counts as a new one.
        frames.advance(1.f);
        EXPECT_EQ(dynamic_cast<GameScene*>(runningRoot()), nullptr);
        auto* screen = dynamic_cast<NewGameScene*>(runningRoot());
        ASSERT_NE(screen, nullptr);
        EXPECT_FALSE(holdsPopup(screen)) << "a tap of the run opened the world selection";
        // After the pause the player's tap counts.
        ASSERT_TRUE(ui.tapItemNamed(screen, NewGameScene::kRandomButtonName));
        frames.advance(0.5f);
        EXPECT_TRUE(holdsPopup(screen));
    }
}

// A run of taps on "Play a random player" opens the world selection once and goes no further:
// the selection takes no tap while the run goes on, however long it lasts.
TEST_F(HomeTest, ARunOfTapsOnARandomGameStopsAtTheWorldSelection) {
    writeUserPlist();
    answerGames(gamesPage({}));
    StartScene* home = showHome();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !popupShown(home); }));
    ASSERT_TRUE(ui.tapItemNamed(home, "startNewGameButton"));
    // The pause separates the tap that opened this screen from the run below; without it the whole
    // run would belong to that first tap and be ignored.
    frames.advance(1.f);
    auto* screen = dynamic_cast<NewGameScene*>(runningRoot());
    ASSERT_NE(screen, nullptr);
    const engine::Vec2 at = middleOf(engine::UiHarness::findMenuItem(screen, NewGameScene::kRandomButtonName));
    // Eight taps 15 frames apart take about 2 s, far longer than the selection needs to open, so a
    // block with a short fixed time would let the later ones through.
    for (int i = 0; i < 8; ++i) {
        input.tap(at, 1);
        frames.step(15);
    }
    frames.advance(1.f);
    // Compares the pointer, not just the type: the run must not have led to another new-game
    // screen either.
    ASSERT_EQ(runningRoot(), screen) << "the run went on into a level";
    const auto worlds = engine::NodeFinder::findAll(screen, [](engine::Node* n) { return dynamic_cast<SelectWorldLayer*>(n) != nullptr; });
    const auto levels = engine::NodeFinder::findAll(screen, [](engine::Node* n) { return dynamic_cast<SelectLevelLayer*>(n) != nullptr; });
    // Exactly one: 0 would mean that the first tap was lost, 2 that a later tap opened a second
    // selection on top.
    EXPECT_EQ(worlds.size(), 1u);
    EXPECT_TRUE(levels.empty()) << "a tap of the run went on to the level selection";
}

}  // namespace
}  // namespace hometest
