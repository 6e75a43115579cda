// The one table of screens that pennivo_screens renders. Each entry names the picture, the
// stored state the game starts from and how the screen is reached through the game's code.

#include <ctime>
#include <string>
#include <thread>

#include "GameManager.h"
#include "GameMode.h"
#include "ScreenShots.h"
#include "Achievement.h"
#include "Constants.h"
#include "Helpers/PopupLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "STValueMapFromJSON.h"
#include "Scenes/AwardScene.h"
#include "Scenes/ForgotPasswordScene.h"
#include "Scenes/GameScene.h"
#include "Scenes/RankingScene.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/SettingsScene.h"
#include "Scenes/ShopScene.h"
#include "Scenes/WebviewScene.h"
#include "Scenes/Layers/GameOverViewLayer.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/TableViewCell.h"
#include "engine/ui/WebView.h"
#include "Scenes/LoginScene.h"
#include "Scenes/NewGameScene.h"
#include "Scenes/StartScene.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "TestBackend.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/NodeFinder.h"
#include "engine/ui/EditBox.h"

namespace screens {

namespace {

using namespace std::chrono_literals;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

// At 38 characters, this shows how a layout copes with a long name, among others in the login
// field, the first invitation and the top leaderboard row.
constexpr const char* kLongName = "Maximilian Alexander Featherstonehaugh";

// Builds one JSON object for use inside `game` or a larger answer. `country` is a string of digits
// and stays quoted in the JSON, while id and score are numbers.
std::string player(int id, const std::string& name, int score, const std::string& country) {
    return "{\"id\": " + std::to_string(id) + ", \"username\": " + TestBackend::jsonString(name) +
           ", \"score\": " + std::to_string(score) + ", \"country\": " + TestBackend::jsonString(country) + "}";
}

// `challenger` and `opponent` are finished JSON objects, as `player` returns them, and go in
// unquoted. `status` and `world` are not escaped, so they must hold no quotes or backslashes.
std::string game(long id, const char* status, const char* world, int level, const std::string& challenger,
                 const std::string& opponent) {
    // The creation time is 600 seconds before the current time, so a game looks ten minutes old on
    // whatever day the pictures are made.
    const long now = static_cast<long>(std::time(nullptr));
    return "{\"id\": " + std::to_string(id) + ", \"status\": \"" + status + "\", \"creation_date_unix\": " +
           std::to_string(now - 600) + ", \"world\": \"" + world + "\", \"level\": " + std::to_string(level) +
           ", \"challenger\": " + challenger + ", \"opponent\": " + opponent + "}";
}

// The player's profile and a games list with rows in every tab: two invitations (one from a
// player with a long name), a game waiting for its opponent and two past games (one won, one
// the player declined, with the score 0 that a decline posts).
void scriptAccount(ScreenContext& c) {
    const std::string me = player(42, "Penny", 12000, "826");
    c.backend.on("GET", "/api/users/42",
                 ScriptedAnswer::json(200, R"({"id": 42, "username": "Penny", "chips": "120", "country": "826"})").always());
    const std::string games =
        "{\"data\": [" + game(101, "created", "Math", 2, player(7, kLongName, 9000, "554"), player(42, "Penny", 0, "826")) +
        ", " + game(102, "created", "Science", 0, player(8, "Zoë", 11000, "300"), player(42, "Penny", 0, "826")) + ", " +
        game(103, "created", "Art", 4, me, player(9, "Oskar", 0, "752")) + ", " +
        game(104, "completed", "Math", 1, me, player(10, "Ada", 10500, "372")) + ", " +
        game(105, "rejected", "Science", 3, player(11, "Kwame", 8000, "288"), player(42, "Penny", 0, "826")) + "]}";
    c.backend.on("GET", "/api/users/42/games.*", ScriptedAnswer::json(200, games).always());
}

engine::Node* runningRoot() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

template <typename T>
T* runningLayer() {
    // Null when another kind of screen is running, so callers test the result and skip their step
    // if the expected screen did not come up.
    return dynamic_cast<T*>(runningRoot());
}

// Plays `seconds` of game time in short pieces with real waits between them, so back-end
// answers arrive while the game's timeline runs (however slowly the pictures are drawn).
void playWhileAnswered(ScreenContext& c, float seconds) {
    // Game time and real time advance separately here: 16 seconds make about 160 pieces, and their
    // 10 ms waits give the back end at least 1.6 real seconds to answer.
    for (float played = 0.f; played < seconds; played += 0.1f) {
        c.frames.advance(0.1f);
        std::this_thread::sleep_for(10ms);
    }
}

// Makes `scene` the running scene at once and lets it enter.
void show(ScreenContext& c, engine::Scene* scene) {
    // Without a scene the current one stays on show.
    if (!scene) return;
    engine::Director::getInstance()->replaceScene(scene);
    c.frames.step(2);
}

// Shows the home screen and taps the tab whose menu tag is `tab`. The wait ends once a past game
// is there, or after 500 rounds of 20 ms, about 10 seconds; an entry whose script holds no past
// game would therefore wait out the full time.
void home(ScreenContext& c, int tab) {
    show(c, StartScene::createScene());
    StartScene* screen = runningLayer<StartScene>();
    if (!screen) return;
    // Until the games have arrived (a large picture draws few frames a second), then while the
    // loading popup, which takes the taps meanwhile, fades out and the chips counter counts up.
    for (int i = 0; i < 500 && screen->getPastGames().empty(); ++i) c.pumpFor(20ms);
    c.frames.advance(1.f);
    if (screen->getTabMenu()) c.ui.tap(dynamic_cast<engine::MenuItem*>(screen->getTabMenu()->getChildByTag(tab)));
    c.frames.advance(0.5f);
}

// A level of `world` in a game alone, played until it takes a shot.
GameScene* level(ScreenContext& c, const char* world, int index, GameMode mode = GameModeSingle) {
    // Mode, world and level live in the shared manager and are set before the scene is created, so
    // the new scene does not meet the values of an earlier level.
    GameManager* game = GameManager::getInstance();
    game->setGameMode(mode);
    game->setWorld(world);
    game->setLevel(index);
    show(c, GameScene::createScene(world, index));
    c.frames.advance(4.f);
    return runningLayer<GameScene>();
}

// Opens the world selection through the new-game screen by calling its click handler.
// `turnToLocked` then taps the right arrow once; the waits let one change finish before the next
// step acts on it.
void newGameWorlds(ScreenContext& c, bool turnToLocked) {
    show(c, NewGameScene::createScene());
    c.frames.advance(0.5f);
    if (NewGameScene* screen = runningLayer<NewGameScene>()) screen->didClickLonelyGame();
    c.frames.advance(1.f);
    if (turnToLocked) {
        c.ui.tap(engine::UiHarness::findMenuItem(runningRoot(), SelectWorldLayer::kRightArrowName));
        c.frames.advance(1.f);
    }
}

// The selection is a layer somewhere below the running root, not the root itself, so it is
// searched for by type and `runningLayer` would not find it.
SelectWorldLayer* worldSelection() {
    const auto found = engine::NodeFinder::findAll(
        runningRoot(), [](engine::Node* n) { return dynamic_cast<SelectWorldLayer*>(n) != nullptr; });
    return found.empty() ? nullptr : dynamic_cast<SelectWorldLayer*>(found.front());
}

void typeLogin(ScreenContext& c) {
    engine::Node* root = runningRoot();
    // Both fields are looked up by node name, and a field that is not found is simply left out.
    auto* name = dynamic_cast<engine::ui::EditBox*>(engine::NodeFinder::findByName(root, LoginScene::kUsernameFieldName));
    auto* password =
        dynamic_cast<engine::ui::EditBox*>(engine::NodeFinder::findByName(root, LoginScene::kPasswordFieldName));
    if (name) engine::UiHarness::typeInto(name, std::string(kLongName) + "@example.com");
    if (password) {
        // Left open, so the caret shows as while typing.
        password->openKeyboard();
        password->insertText("s3cret-Ωmega");
    }
    c.frames.advance(0.2f);  // inside the caret's first half second
}


// The account, and the shop's catalogue as the back end last sent it: the cached product list
// the store is built from at launch (the shop tests' list, its chips pack under the game's own
// store id so that the pack shows its badge as on a device).
void scriptShop(ScreenContext& c) {
    scriptAccount(c);
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(PENNIVO_SCREENS_PRODUCTS_FILE);
    const std::string testSku = "com.quorvane.pennivo.purse";
    // Only the first occurrence of the id is replaced. If the file does not contain it, the list
    // is cached as it was read.
    const size_t at = text.find(testSku);
    if (at != std::string::npos) text.replace(at, testSku.size(), kIAPChipsPurse);
    const engine::ValueMap list = STValueMapFromJSON::getValueMapFromJsonString(text);
    engine::FileUtils::getInstance()->writeValueMapToFile(list, c.writablePath + "ProductList.plist");
}

void shopTab(ScreenContext& c, const char* tab) {
    show(c, ShopScene::createScene());
    c.frames.advance(0.5f);
    ShopScene* shop = runningLayer<ShopScene>();
    // The menu items are named "tab" plus the tab's title, so "COINS" looks for "tabCOINS". The
    // spelling here must match the shop's.
    if (shop && shop->getTabMenu()) c.ui.tap(engine::UiHarness::findMenuItem(shop->getTabMenu(), std::string("tab") + tab));
    c.frames.advance(0.5f);
}

// A row of `table` tapped where a player taps it (left of its buttons).
void tapRow(ScreenContext& c, CustomTableView* table, long idx) {
    // A null table or a row without a cell ends the call with nothing tapped, so the picture then
    // shows the screen as it was.
    engine::TableViewCell* cell = table ? table->cellAtIndex(idx) : nullptr;
    if (!cell) return;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The point is given in the cell's own space, turned into world points and then into frame
    // pixels, which is what the injector takes. At a visible width of 384 points it lies 153.6
    // points across and 30 up.
    c.input.tap(engine::InputInjector::framePixelFor(cell->convertToWorldSpace(engine::Vec2(0.4f * visible.width, 30.f))));
}

// The profile and `past` as the only game (scripted before the launch, which asks for both).
void scriptPastGame(ScreenContext& c, const std::string& past) {
    c.backend.on("GET", "/api/users/42",
                 ScriptedAnswer::json(200, R"({"id": 42, "username": "Penny", "chips": "120", "country": "826"})").always());
    // `past` must be a game the home screen counts as past, such as a completed one. `resultPopup`
    // goes through `home`, which waits for that list to fill, and then taps row 0.
    c.backend.on("GET", "/api/users/42/games.*", ScriptedAnswer::json(200, "{\"data\": [" + past + "]}").always());
}

// The home screen on its PAST tab, and the result popup the first row opens.
void resultPopup(ScreenContext& c) {
    home(c, StartScene::kTabPast);
    if (StartScene* screen = runningLayer<StartScene>()) tapRow(c, screen->getTableView(), 0);
    // Long enough for the popup to open and settle before the picture is taken.
    c.frames.advance(2.5f);
}

// The registration helpers build on one another: this one shows step 1, `registrationStep2` sends
// it, `registrationWithCountry` fills in step 2 and `registrationStep3` creates the account. An
// entry calls the one for the step it wants, and that runs the earlier ones.
RegisterScene* registration(ScreenContext& c) {
    show(c, RegisterScene::createScene());
    c.frames.advance(0.5f);
    return runningLayer<RegisterScene>();
}

void typeNamed(const char* name, const std::string& text) {
    // The name is searched under the running root, so the field must belong to the screen now
    // showing; if it is missing, nothing is typed.
    auto* field = dynamic_cast<engine::ui::EditBox*>(engine::NodeFinder::findByName(runningRoot(), name));
    if (field) engine::UiHarness::typeInto(field, text);
}

void tapNamed(ScreenContext& c, const char* name) {
    c.ui.tap(dynamic_cast<engine::MenuItem*>(engine::NodeFinder::findByName(runningRoot(), name)));
}

// Step 1 filled in and sent: step 2 after its slide.
RegisterScene* registrationStep2(ScreenContext& c) {
    RegisterScene* screen = registration(c);
    typeNamed(RegisterScene::kUsernameFieldName, "Penny");
    typeNamed(RegisterScene::kPasswordFieldName, "s3cret99");
    tapNamed(c, RegisterScene::kUsernameButtonName);
    c.frames.advance(0.5f);
    // The steps slide within one scene, so the pointer from `registration` still holds for the
    // later steps.
    return screen;
}

void openCountries(ScreenContext& c) {
    tapNamed(c, RegisterScene::kCountryItemName);
    c.frames.advance(0.5f);
}

// Step 2 with a country chosen from the popup (the third of the list) and an e-mail address.
RegisterScene* registrationWithCountry(ScreenContext& c) {
    RegisterScene* screen = registrationStep2(c);
    openCountries(c);
    // The popup exists only if the tap on the country item opened it; otherwise the choice is
    // skipped and the e-mail address is still typed.
    if (screen && screen->getCountryPopup()) {
        auto* table = dynamic_cast<CustomTableView*>(
            engine::NodeFinder::findByName(screen->getCountryPopup(), RegisterScene::kCountryTableName));
        // Row indexes start at 0, so 2 is the third country.
        engine::TableViewCell* cell = table ? table->cellAtIndex(2) : nullptr;
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        if (cell) c.input.tap(engine::InputInjector::framePixelFor(cell->convertToWorldSpace(engine::Vec2(0.5f * visible.width, 30.f))));
        // Gives the popup time to close after the choice, before the e-mail field behind it is
        // used.
        c.frames.advance(0.5f);
    }
    typeNamed(RegisterScene::kEmailFieldName, "penny@example.com");
    return screen;
}

// The account created from step 2: step 3 (the avatar and the terms).
RegisterScene* registrationStep3(ScreenContext& c) {
    RegisterScene* screen = registrationWithCountry(c);
    // The answer has to be in place before the Next button is tapped, since that tap sends the
    // request. Its session is for user 42, the same id the other scripts use.
    c.backend.on("POST", "/api/users", ScriptedAnswer::json(200, TestBackend::sessionBody("new-access", "new-refresh", 42)));
    tapNamed(c, RegisterScene::kNextButtonName);
    // Waits in real time for the answer, at most 200 rounds of 20 ms, about 4 seconds. The loop
    // ends early at step 3 or when there is no screen, so the caller gets the screen at whatever
    // step it has reached.
    for (int i = 0; i < 200 && screen && screen->getStep() != 3; ++i) c.pumpFor(20ms);
    c.frames.advance(0.5f);
    return screen;
}

const char* const kTermsPage =
    "<html><head><title>Terms and conditions</title></head><body><h1>Terms and conditions</h1>"
    "<p>Pennivo is a game of flicking coins. By creating an account you agree to play fair, to keep your "
    "password to yourself and to choose a user name that offends nobody.</p>"
    "<p>Chips bought in the shop stay with your account. We keep your e-mail address only to send you a new "
    "password when you ask for one.</p></body></html>";
// The terms page the back end serves, `delay` late.
void serveTerms(ScreenContext& c, const std::string& body, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
    ScriptedAnswer page;
    page.body = body;
    page.contentType = "text/html; charset=utf-8";
    c.backend.on("GET", "/terms-and-conditions", page.withDelay(delay).always());
}

// Registration step 3, then its terms link: the web page screen, played until its view is in
// `state` (for LOADING, half a second after it opened).
void openTerms(ScreenContext& c, engine::ui::WebView::LoadState state) {
    registrationStep3(c);
    tapNamed(c, RegisterScene::kTermsToggleName);
    tapNamed(c, RegisterScene::kTermsItemName);
    WebviewScene* page = nullptr;
    for (int i = 0; i < 300 && !page; ++i) {
        c.pumpFor(20ms);
        page = runningLayer<WebviewScene>();
    }
    for (int i = 0; i < 300 && state != engine::ui::WebView::LoadState::LOADING && page && page->getWebView() &&
                    (page->getWebView()->getLoadState() != state || page->getWebView()->isWorking());
         ++i)
        c.pumpFor(20ms);
    c.frames.advance(0.5f);
}

}  // namespace

const std::vector<ScreenEntry>& screenTable() {
    static const std::vector<ScreenEntry> table = {
        {"tutorial", {false, false}, nullptr, [](ScreenContext& c) { c.frames.advance(5.f); }},
        {"level-math", {}, nullptr, [](ScreenContext& c) { level(c, "Math", 0); }},
        {"level-science", {}, nullptr, [](ScreenContext& c) { level(c, "Science", 0); }},
        {"level-art", {}, nullptr, [](ScreenContext& c) { level(c, "Art", 0); }},
        {"pause", {}, nullptr,
         [](ScreenContext& c) {
             if (GameScene* scene = level(c, "Math", 0)) scene->didClickPause(nullptr);
             c.frames.advance(1.f);
         }},
        {"score-solo", {}, nullptr,
         [](ScreenContext& c) {
             if (GameScene* scene = level(c, "Math", 0)) scene->didScore();
             // While the points and the bonus rows show (later the overlay leaves for home).
             c.frames.advance(2.5f);
         }},
        {"score-solo-fading-in", {}, nullptr,
         [](ScreenContext& c) {
             // A quarter of a second into the win: the blurred level fades in over the level.
             if (GameScene* scene = level(c, "Math", 0)) scene->didScore();
             c.frames.advance(0.25f);
         }},
        {"score-versus", {}, scriptAccount,
         [](ScreenContext& c) {
             GameManager::getInstance()->setFinalPlayer(false);
             GameManager::getInstance()->setOpponent({});
             c.backend.on("POST", "/api/users/42/games",
                          ScriptedAnswer::json(201, "{\"id\": 555, \"status\": \"created\", \"challenger\": " +
                                                        player(42, "Penny", 12000, "826") +
                                                        ", \"opponent\": " + player(7, kLongName, 9000, "554") + "}"));
             if (GameScene* scene = level(c, "Math", 0, GameModeVersus)) scene->didScore();
             playWhileAnswered(c, 16.f);
         }},
        {"score-versus-result", {}, scriptAccount,
         [](ScreenContext& c) {
             // The player answered a challenge: both scores, the chips, Rematch and Dashboard.
             GameManager* game = GameManager::getInstance();
             game->setFinalPlayer(true);
             game->setGameId(777);
             game->setMe({{"id", engine::Value(42)}, {"username", engine::Value("Penny")}, {"score", engine::Value(0)}});
             game->setOpponent({{"id", engine::Value(7)}, {"username", engine::Value(kLongName)},
                                {"score", engine::Value(9000)}, {"country", engine::Value("554")}});
             c.backend.on("PUT", "/api/users/42/games/777", ScriptedAnswer::noBody(204));
             if (GameScene* scene = level(c, "Math", 0, GameModeVersus)) scene->didScore();
             playWhileAnswered(c, 16.f);
         }},
        {"login", {false, true}, nullptr,
         [](ScreenContext& c) {
             show(c, LoginScene::createScene());
             c.frames.advance(0.5f);
             typeLogin(c);
         }},
        {"home-invites", {}, scriptAccount, [](ScreenContext& c) { home(c, StartScene::kTabInvites); }},
        {"home-current", {}, scriptAccount, [](ScreenContext& c) { home(c, StartScene::kTabCurrent); }},
        {"home-past", {}, scriptAccount, [](ScreenContext& c) { home(c, StartScene::kTabPast); }},
        {"new-game", {}, scriptAccount,
         [](ScreenContext& c) {
             show(c, NewGameScene::createScene());
             c.frames.advance(1.f);
         }},
        {"world-selection", {}, scriptAccount, [](ScreenContext& c) { newGameWorlds(c, false); }},
        {"world-selection-locked", {}, scriptAccount, [](ScreenContext& c) { newGameWorlds(c, true); }},
        {"level-selection", {}, scriptAccount,
         [](ScreenContext& c) {
             newGameWorlds(c, false);
             if (SelectWorldLayer* worlds = worldSelection()) worlds->didClickPlay();
             c.frames.advance(1.f);
         }},
        {"shop-special", {}, scriptShop, [](ScreenContext& c) { shopTab(c, "SPECIAL"); }},
        {"shop-powerups", {}, scriptShop, [](ScreenContext& c) { shopTab(c, "POWERUPS"); }},
        {"shop-coins", {}, scriptShop, [](ScreenContext& c) { shopTab(c, "COINS"); }},
        {"shop-classes", {}, scriptShop, [](ScreenContext& c) { shopTab(c, "CLASSES"); }},
        {"shop-detail", {}, scriptShop,
         [](ScreenContext& c) {
             shopTab(c, "COINS");
             if (ShopScene* shop = runningLayer<ShopScene>()) tapRow(c, shop->getTableView(), 0);
             c.frames.advance(0.5f);
         }},
        {"settings", {}, scriptShop,
         [](ScreenContext& c) {
             show(c, SettingsScene::createScene());
             c.frames.advance(1.f);
         }},
        {"leaderboard", {},
         [](ScreenContext& c) {
             c.backend.on("GET", "/api/users/42",
                          ScriptedAnswer::json(200, R"({"id": 42, "username": "Penny", "chips": "120", "country": "826", "rank": 4, "score": 12000})")
                              .always());
             auto row = [](int id, const std::string& name, int rank, int score, const char* country) {
                 return "{\"id\": " + std::to_string(id) + ", \"username\": " + TestBackend::jsonString(name) +
                        ", \"rank\": " + std::to_string(rank) + ", \"score\": " + std::to_string(score) +
                        ", \"country\": \"" + country + "\", \"avatar\": \"\"}";
             };
             c.backend.on("GET", "/api/leaderboard.*",
                          ScriptedAnswer::json(200, "{\"data\": [" + row(7, kLongName, 1, 99000, "554") + ", " +
                                                        row(8, "Zoë", 2, 15000, "300") + ", " + row(10, "Ada", 3, 13000, "372") +
                                                        ", " + row(42, "Penny", 4, 12000, "826") + ", " +
                                                        row(11, "Kwame", 5, 8000, "288") + ", " + row(9, "Oskar", 6, 700, "752") + "]}")
                              .always());
         },
         [](ScreenContext& c) {
             c.pumpFor(700ms);
             show(c, RankingScene::createScene());
             c.pumpFor(1500ms);
         }},
        {"awards", {},
         [](ScreenContext&) {
             Achievement(kAchievNoRetry).achieve();
             Achievement(kAchievWorldNoCoinTouch).achieve();
         },
         [](ScreenContext& c) {
             show(c, AwardScene::createScene());
             c.frames.advance(1.f);
         }},
        {"result-won", {},
         [](ScreenContext& c) {
             scriptPastGame(c, game(201, "completed", "Art", 0, player(42, "Penny", 14000, "826"),
                                    player(7, kLongName, 12000, "554")));
         },
         resultPopup},
        {"result-lost", {},
         [](ScreenContext& c) {
             scriptPastGame(c, game(202, "completed", "Math", 2, player(8, "Zoë", 12000, "300"),
                                    player(42, "Penny", 9000, "826")));
         },
         resultPopup},
        {"result-waiting", {},
         [](ScreenContext& c) {
             // The opponent has not played yet (score -1): the row and the popup both wait.
             scriptPastGame(c, game(203, "completed", "Art", 0, player(42, "Penny", 14000, "826"),
                                    player(7, kLongName, -1, "554")));
         },
         resultPopup},
        {"result-rematch", {},
         [](ScreenContext& c) {
             scriptPastGame(c, game(201, "completed", "Art", 0, player(42, "Penny", 14000, "826"),
                                    player(7, kLongName, 12000, "554")));
         },
         [](ScreenContext& c) {
             // The world selection that Rematch opens over the popup.
             resultPopup(c);
             tapNamed(c, GameOverViewLayer::kRematchButtonName);
             c.frames.advance(1.f);
         }},
        {"register-step1", {false, true}, nullptr, [](ScreenContext& c) { registration(c); }},
        {"register-step2", {false, true}, nullptr, [](ScreenContext& c) { registrationWithCountry(c); }},
        {"register-countries", {false, true}, nullptr,
         [](ScreenContext& c) {
             registrationStep2(c);
             openCountries(c);
         }},
        {"register-step3", {false, true}, nullptr, [](ScreenContext& c) { registrationStep3(c); }},
        {"forgot-password", {false, true}, nullptr,
         [](ScreenContext& c) {
             show(c, ForgotPasswordScene::createScene());
             c.frames.advance(0.5f);
             typeNamed(ForgotPasswordScene::kEmailFieldName, "penny@example.com");
             c.frames.advance(0.2f);
         }},
        {"web-terms", {false, true},
         [](ScreenContext& c) { serveTerms(c, kTermsPage); },
         [](ScreenContext& c) { openTerms(c, engine::ui::WebView::LoadState::LOADED); }},
        // The page is on its way (its answer comes late): the view says "Loading…".
        {"web-loading", {false, true},
         [](ScreenContext& c) { serveTerms(c, kTermsPage, std::chrono::milliseconds(20000)); },
         [](ScreenContext& c) { openTerms(c, engine::ui::WebView::LoadState::LOADING); }},
        // A page over the view's budget (tables nested twenty deep): the view says so.
        {"web-too-complex", {false, true},
         [](ScreenContext& c) {
             std::string page = "<html><body>";
             for (int i = 0; i < 20; ++i) page += "<table><tr><td>";
             page += "x";
             for (int i = 0; i < 20; ++i) page += "</td></tr></table>";
             serveTerms(c, page + "</body></html>");
         },
         [](ScreenContext& c) { openTerms(c, engine::ui::WebView::LoadState::FAILED); }},
    };
    return table;
}

}  // namespace screens
