#pragma once

// The fixture of the home screen's tests: the shipped resources at the game's 384 × 512
// points, a temporary writable directory and fresh stored settings, a recording audio
// backend, the offline ads plug-in, a store with the chips currency, a signed-in session and
// a loopback test back end for the games list and the game updates. Frames are 1/60 s.

#include <chrono>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/base/Value.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class Node;
class Scene;
class TableViewCell;
}  // namespace engine

class StartScene;

namespace hometest {

/// The signed-in user of the tests.
constexpr int kUserId = 42;

/// A player side of a game as the back end sends it (JSON object text).
std::string playerJson(int id, const std::string& name, int score, const std::string& country = "",
                       const std::string& avatar = "");
/// A game as the back end sends it (JSON object text); `world` empty leaves the key out.
std::string gameJson(double id, const std::string& status, const std::string& world, int level,
                     const std::string& challenger, const std::string& opponent);
/// A last games page holding `games` (JSON object texts).
std::string gamesPage(const std::vector<std::string>& games);

class HomeTest : public testsupport::GameFixture {
protected:
    HomeTest();

    /// The game fixture's state, signed in as kUserId.
    void SetUp() override;
    /// Starts the store with the chips currency (the home screen sells nothing).
    void startStore() override;

    /// Stores a session for kUserId and lets a fresh client read it.
    void signIn() { GameFixture::signIn(kUserId); }
    /// Writes "User.plist" into the writable directory (any profile).
    void writeUserPlist();
    /// Writes "GameList.plist" with the three groups, each a list of games given as JSON.
    void writeGameList(const std::vector<std::string>& invited, const std::vector<std::string>& created,
                       const std::vector<std::string>& past);
    /// Answers every games request with `body` (200), each after `delay`.
    void answerGames(const std::string& body, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    /// Builds the home screen and runs it as the first scene, until its loading popup's fade ended.
    StartScene* showHome();
    /// Runs frames for `ms` of real time, so answers that would come have come.
    void settle(std::chrono::milliseconds ms = std::chrono::milliseconds(300)) { pumpFor(ms); }

    /// The shown row of `idx`, or null.
    static engine::TableViewCell* row(StartScene* home, long idx);
    /// The text of the label named `name` in `node` ("<none>" when missing).
    static std::string labelText(engine::Node* node, const std::string& name);
    /// The row's "btnMenu", or null.
    static engine::Menu* buttons(engine::Node* cell);
    /// Taps the tab item tagged `tag` through the real touch path.
    bool tapTab(StartScene* home, int tag);
    /// The row's DECLINE button, or null.
    static engine::MenuItem* declineButtonOf(engine::Node* cell);
    /// Builds the home screen over a cache holding `invitation` (game `id`) alone and taps its
    /// DECLINE through the real touch path. The back end answers the decline with `answer` and
    /// from then on lists `gamesAfter` (JSON games) instead of the invitation; the profile has
    /// 10 chips. Returns the screen once the decline reached the back end, or null.
    StartScene* declineTheOnlyInvitation(const std::string& invitation, int id, const std::vector<std::string>& gamesAfter,
                                         const testbackend::ScriptedAnswer& answer);
};

}  // namespace hometest
