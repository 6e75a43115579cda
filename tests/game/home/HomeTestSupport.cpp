/*
 * Builds the world in which the home screen tests run: JSON for players and games, the plist files
 * the screen reads and the scripted answers of the back end. The same game text can go into the
 * cache through writeGameList() or into an answer through gamesPage(), so both sources describe
 * games alike. Files and answers have to be in place before showHome(), because the screen reads
 * its cache and asks for games as it opens. The remaining helpers find rows, labels and buttons by
 * name and give null or a marker text when something is absent.
 */
#include "HomeTestSupport.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <ctime>

#include "ChipsCatalogue.h"
#include "STValueMapFromJSON.h"
#include "Scenes/StartScene.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "store/StoreService.h"

namespace hometest {

namespace {

// Goes through the JSON converter, so that the cached games are made from the same text as the
// answers.
engine::ValueVector gamesFromJson(const std::vector<std::string>& games) {
    engine::ValueVector out;
    for (const std::string& game : games) out.push_back(engine::Value(STValueMapFromJSON::getValueMapFromJsonString(game)));
    return out;
}

}  // namespace

// jsonString() supplies the quotes, so none are added here. playerJson(5, "alice", 900, "826")
// gives {"id": 5, "username": "alice", "score": 900, "country": "826"}; an empty country or avatar
// leaves its member out.
std::string playerJson(int id, const std::string& name, int score, const std::string& country, const std::string& avatar) {
    std::string json = "{\"id\": " + std::to_string(id) + ", \"username\": " + testbackend::TestBackend::jsonString(name) +
                       ", \"score\": " + std::to_string(score);
    if (!country.empty()) json += ", \"country\": " + testbackend::TestBackend::jsonString(country);
    if (!avatar.empty()) json += ", \"avatar\": " + testbackend::TestBackend::jsonString(avatar);
    return json + "}";
}

// challenger and opponent are pasted in as they are, so they must be JSON already, as playerJson()
// makes it. An empty world or opponent leaves the member out.
std::string gameJson(double id, const std::string& status, const std::string& world, int level,
                     const std::string& challenger, const std::string& opponent) {
    char idText[32];
    // Prints the double without decimals: 1234567.0 becomes 1234567, where std::to_string would
    // give 1234567.000000.
    std::snprintf(idText, sizeof idText, "%0.f", id);
    const long now = static_cast<long>(std::time(nullptr));
    std::string json = std::string("{\"id\": ") + idText + ", \"status\": " + testbackend::TestBackend::jsonString(status) +
                       ", \"creation_date_unix\": " + std::to_string(now) + ", \"level\": " + std::to_string(level);
    if (!world.empty()) json += ", \"world\": " + testbackend::TestBackend::jsonString(world);
    json += ", \"challenger\": " + challenger;
    if (!opponent.empty()) json += ", \"opponent\": " + opponent;
    return json + "}";
}

std::string gamesPage(const std::vector<std::string>& games) {
    std::string json = "{\"data\": [";
    // The comma goes before each game but the first, so an empty list gives {"data": []}.
    for (size_t i = 0; i < games.size(); ++i) json += (i ? ", " : "") + games[i];
    return json + "]}";
}

// The plist files of these tests are written to that directory.
HomeTest::HomeTest() : GameFixture("home") { createWritableDirectory = true; }

void HomeTest::SetUp() {
    GameFixture::SetUp();
    // A failed ASSERT in the base SetUp() leaves just that function, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    signIn();
}

void HomeTest::startStore() {
    testsupport::ChipsCatalogue assets;
    store::StoreService::getInstance()->startStoreService(&assets);
}

void HomeTest::writeUserPlist() {
    engine::ValueMap profile;
    profile["username"] = engine::Value("me");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // On failure this ASSERT ends the helper, not the test that called it.
    ASSERT_TRUE(files->writeValueMapToFile(profile, files->getWritablePath() + "User.plist"));
}

// The caller chooses the group; the status inside a game is not looked at here.
void HomeTest::writeGameList(const std::vector<std::string>& invited, const std::vector<std::string>& created,
                             const std::vector<std::string>& past) {
    engine::ValueMap content;
    content["invited"] = engine::Value(gamesFromJson(invited));
    content["created"] = engine::Value(gamesFromJson(created));
    content["past"] = engine::Value(gamesFromJson(past));
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->writeValueMapToFile(content, files->getWritablePath() + "GameList.plist"));
}

void HomeTest::answerGames(const std::string& body, std::chrono::milliseconds delay) {
    // The pattern also matches whatever follows "games" in the request.
    backend.on("GET", "/api/users/" + std::to_string(kUserId) + "/games.*",
               testbackend::ScriptedAnswer::json(200, body).withDelay(delay).always());
}

StartScene* HomeTest::showHome() {
    StartScene* home = StartScene::create();
    if (!home) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    // The scene holds the screen from here on; callers get a plain pointer that is good while that
    // scene lives.
    scene->addChild(home);
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
    // The loading popup is hidden with its 0.3 s fade and swallows touches until then.
    frames.advance(0.4f);
    return home;
}

engine::MenuItem* HomeTest::declineButtonOf(engine::Node* cell) {
    engine::Menu* menu = buttons(cell);
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByName("declineButton")) : nullptr;
}

// Returns as soon as the back end has received the PUT, so the caller still has to pump until the
// answer has taken effect. Null means that a step before that failed. The id must be the one
// inside the invitation, or the PUT goes to another path and the wait fails.
StartScene* HomeTest::declineTheOnlyInvitation(const std::string& invitation, int id,
                                               const std::vector<std::string>& gamesAfter,
                                               const testbackend::ScriptedAnswer& answer) {
    writeGameList({invitation}, {}, {});
    // Shared, because the scripted answers outlive this function; a reference to a local would
    // dangle.
    auto declined = std::make_shared<std::atomic<bool>>(false);
    const std::string path = "/api/users/42/games/" + std::to_string(id);
    backend.on("PUT", path, testbackend::ScriptedAnswer::computed([declined, answer](const testbackend::RecordedRequest&) {
                   *declined = true;
                   return answer;
               }));
    backend.on("GET", "/api/users/42", testbackend::ScriptedAnswer::json(200, "{\"chips\": \"10\"}").always());
    const std::string before = gamesPage({invitation});
    const std::string after = gamesPage(gamesAfter);
    backend.on("GET", "/api/users/42/games.*",
               testbackend::ScriptedAnswer::computed([declined, before, after](const testbackend::RecordedRequest&) {
                   return testbackend::ScriptedAnswer::json(200, *declined ? after : before);
               }).always());
    StartScene* home = showHome();
    if (!home) return nullptr;
    // Lets the games request made on opening finish, so its answer is not mistaken for the refresh
    // after the decline.
    settle(std::chrono::milliseconds(400));
    if (home->getInvitedGames().size() != 1 || !ui.tap(declineButtonOf(row(home, 0)))) return nullptr;
    if (!pumpUntil([declined] { return declined->load(); })) return nullptr;
    return home;
}

engine::TableViewCell* HomeTest::row(StartScene* home, long idx) {
    return home && home->getTableView() ? home->getTableView()->cellAtIndex(idx) : nullptr;
}

std::string HomeTest::labelText(engine::Node* node, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(node ? node->getChildByName(name) : nullptr);
    return label ? label->getString() : "<none>";
}

engine::Menu* HomeTest::buttons(engine::Node* cell) {
    return cell ? dynamic_cast<engine::Menu*>(cell->getChildByName("btnMenu")) : nullptr;
}

bool HomeTest::tapTab(StartScene* home, int tag) {
    if (!home || !home->getTabMenu()) return false;
    auto* item = dynamic_cast<engine::MenuItem*>(home->getTabMenu()->getChildByTag(tag));
    return ui.tap(item);
}

}  // namespace hometest
