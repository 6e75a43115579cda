// The one table of screens that pennivo_screens renders. Each entry names the picture, the
// stored state the game starts from and how the screen is reached through the game's code.
// Screens made later (shop, settings, ranking, awards, registration) are one entry each.

#include <ctime>
#include <string>

#include "GameManager.h"
#include "GameMode.h"
#include "ScreenShots.h"
#include "Scenes/GameScene.h"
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
#include "engine/testing/NodeFinder.h"
#include "engine/ui/EditBox.h"

namespace screens {

namespace {

using namespace std::chrono_literals;
using testbackend::ScriptedAnswer;
using testbackend::TestBackend;

constexpr const char* kLongName = "Maximilian Alexander Featherstonehaugh";

std::string player(int id, const std::string& name, int score, const std::string& country) {
    return "{\"id\": " + std::to_string(id) + ", \"username\": " + TestBackend::jsonString(name) +
           ", \"score\": " + std::to_string(score) + ", \"country\": " + TestBackend::jsonString(country) + "}";
}

std::string game(long id, const char* status, const char* world, int level, const std::string& challenger,
                 const std::string& opponent) {
    const long now = static_cast<long>(std::time(nullptr));
    return "{\"id\": " + std::to_string(id) + ", \"status\": \"" + status + "\", \"creation_date_unix\": " +
           std::to_string(now - 600) + ", \"world\": \"" + world + "\", \"level\": " + std::to_string(level) +
           ", \"challenger\": " + challenger + ", \"opponent\": " + opponent + "}";
}

// The player's profile and a games list with rows in every tab: two invitations (one from a
// player with a long name), a game waiting for its opponent and two past games.
void scriptAccount(ScreenContext& c) {
    const std::string me = player(42, "Penny", 12000, "GB");
    c.backend.on("GET", "/api/users/42",
                 ScriptedAnswer::json(200, R"({"id": 42, "username": "Penny", "chips": "120", "country": "GB"})").always());
    const std::string games =
        "{\"data\": [" + game(101, "created", "Math", 2, player(7, kLongName, 9000, "NZ"), player(42, "Penny", 0, "GB")) +
        ", " + game(102, "created", "Science", 0, player(8, "Zoë", 11000, "GR"), player(42, "Penny", 0, "GB")) + ", " +
        game(103, "created", "Art", 4, me, player(9, "Oskar", 0, "SE")) + ", " +
        game(104, "completed", "Math", 1, me, player(10, "Ada", 10500, "IE")) + ", " +
        game(105, "rejected", "Science", 3, player(11, "Kwame", 8000, "GH"), me) + "]}";
    c.backend.on("GET", "/api/users/42/games.*", ScriptedAnswer::json(200, games).always());
}

engine::Node* runningRoot() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
}

template <typename T>
T* runningLayer() {
    return dynamic_cast<T*>(runningRoot());
}

// Makes `scene` the running scene at once and lets it enter.
void show(ScreenContext& c, engine::Scene* scene) {
    if (!scene) return;
    engine::Director::getInstance()->replaceScene(scene);
    c.frames.step(2);
}

void home(ScreenContext& c, int tab) {
    show(c, StartScene::createScene());
    c.pumpFor(700ms);
    if (StartScene* screen = runningLayer<StartScene>()) {
        if (screen->getTabMenu()) c.ui.tap(dynamic_cast<engine::MenuItem*>(screen->getTabMenu()->getChildByTag(tab)));
    }
    c.pumpFor(500ms);
}

// A level of `world` in a game alone, played until it takes a shot.
GameScene* level(ScreenContext& c, const char* world, int index, GameMode mode = GameModeSingle) {
    GameManager* game = GameManager::getInstance();
    game->setGameMode(mode);
    game->setWorld(world);
    game->setLevel(index);
    show(c, GameScene::createScene(world, index));
    c.frames.advance(4.f);
    return runningLayer<GameScene>();
}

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

SelectWorldLayer* worldSelection() {
    const auto found = engine::NodeFinder::findAll(
        runningRoot(), [](engine::Node* n) { return dynamic_cast<SelectWorldLayer*>(n) != nullptr; });
    return found.empty() ? nullptr : dynamic_cast<SelectWorldLayer*>(found.front());
}

void typeLogin(ScreenContext& c) {
    engine::Node* root = runningRoot();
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
                                                        player(42, "Penny", 12000, "GB") +
                                                        ", \"opponent\": " + player(7, kLongName, 9000, "NZ") + "}"));
             if (GameScene* scene = level(c, "Math", 0, GameModeVersus)) scene->didScore();
             c.pumpFor(8000ms);
         }},
        {"score-versus-result", {}, scriptAccount,
         [](ScreenContext& c) {
             // The player answered a challenge: both scores, the chips, Rematch and Dashboard.
             GameManager* game = GameManager::getInstance();
             game->setFinalPlayer(true);
             game->setGameId(777);
             game->setMe({{"id", engine::Value(42)}, {"username", engine::Value("Penny")}, {"score", engine::Value(0)}});
             game->setOpponent({{"id", engine::Value(7)}, {"username", engine::Value(kLongName)},
                                {"score", engine::Value(9000)}, {"country", engine::Value("NZ")}});
             c.backend.on("PUT", "/api/users/42/games/777", ScriptedAnswer::noBody(204));
             if (GameScene* scene = level(c, "Math", 0, GameModeVersus)) scene->didScore();
             c.pumpFor(9000ms);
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
    };
    return table;
}

}  // namespace screens
