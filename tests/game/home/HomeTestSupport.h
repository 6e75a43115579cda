#pragma once

// The fixture of the home screen's tests: the shipped resources at the game's 384 × 512
// points, a temporary writable directory and fresh stored settings, a recording audio
// backend, the offline ads plug-in, a store with the chips currency, a signed-in session and
// a loopback test back end for the games list and the game updates. Frames are 1/60 s.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "TestBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Value.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"
#include "engine/testing/UiHarness.h"

namespace engine {
class Label;
class Menu;
class Node;
class Scene;
class TableViewCell;
}  // namespace engine

class StartScene;

namespace hometest {

/// The signed-in user of the tests.
constexpr int kUserId = 42;

/// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

/// A player side of a game as the back end sends it (JSON object text).
std::string playerJson(int id, const std::string& name, int score, const std::string& country = "",
                       const std::string& avatar = "");
/// A game as the back end sends it (JSON object text); `world` empty leaves the key out.
std::string gameJson(double id, const std::string& status, const std::string& world, int level,
                     const std::string& challenger, const std::string& opponent);
/// A last games page holding `games` (JSON object texts).
std::string gamesPage(const std::vector<std::string>& games);

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Stores a session for kUserId and lets a fresh client read it.
    void signIn();
    /// Writes "User.plist" into the writable directory (any profile).
    void writeUserPlist();
    /// Writes "GameList.plist" with the three groups, each a list of games given as JSON.
    void writeGameList(const std::vector<std::string>& invited, const std::vector<std::string>& created,
                       const std::vector<std::string>& past);
    /// Answers every games request with `body` (200), each after `delay`.
    void answerGames(const std::string& body, std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    /// Builds the home screen and runs it as the first scene, until its loading popup's fade ended.
    StartScene* showHome();
    /// Runs frames (with short real pauses, so back-end answers can arrive) until `done`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames for `ms` of real time, so answers that would come have come.
    void settle(std::chrono::milliseconds ms = std::chrono::milliseconds(300));

    /// The shown row of `idx`, or null.
    static engine::TableViewCell* row(StartScene* home, long idx);
    /// The text of the label named `name` in `node` ("<none>" when missing).
    static std::string labelText(engine::Node* node, const std::string& name);
    /// The row's "btnMenu", or null.
    static engine::Menu* buttons(engine::Node* cell);
    /// Taps the tab item tagged `tag` through the real touch path.
    bool tapTab(StartScene* home, int tag);
    /// The recorded requests whose method and path are as given.
    std::vector<testbackend::RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;
    /// The root layer of the running scene (its first child), or null.
    static engine::Node* runningRoot();

    TempDir dir;
    engine::TestEngine testEngine;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
    engine::UiHarness ui{input};
    testbackend::TestBackend backend;
    engine::NullAudioBackend* audio = nullptr;
};

}  // namespace hometest
