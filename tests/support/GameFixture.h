#pragma once

// The fixture the game's screen tests start from: the shipped resources at the game's
// 384 × 512 points, a temporary writable directory and fresh stored settings, a recording
// audio backend, the offline ads plug-in, a store catalogue of the test's choosing, a client
// configured for a loopback test back end, and a fresh game state. Frames are 1/60 s.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"
#include "engine/testing/UiHarness.h"

namespace engine {
class Label;
class Node;
class Scene;
}  // namespace engine

namespace testsupport {

class GameFixture : public ::testing::Test {
protected:
    /// `tag` names the temporary directory and the configuration source ("<tag> test").
    explicit GameFixture(const std::string& tag);

    void SetUp() override;
    void TearDown() override;

    /// Starts the store with the test's catalogue (called from `SetUp`).
    virtual void startStore() = 0;
    /// Stops the store (called from `TearDown`); the default just destroys it.
    virtual void stopStore();
    /// Called from `TearDown` once the client's list workers ended, before queued answers run.
    virtual void releasePlugins() {}

    /// The temporary directory with a trailing "/".
    std::string root() const { return dir.path() + "/"; }
    /// Stores a session for user `userId` and lets a fresh client read it.
    void signIn(int userId = 42);
    /// Runs `scene` as the first scene, one frame later.
    engine::Scene* runScene(engine::Scene* scene);
    /// Runs `layer` alone in a new scene as the first scene, one frame later.
    engine::Scene* runInScene(engine::Node* layer);
    /// Runs frames (with short real pauses, so back-end answers can arrive) until `done`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames for `wall` of real time, so answers that would come have come.
    void pumpFor(std::chrono::milliseconds wall);
    /// Runs frames until a change of screen (started by a tap or a key) is over.
    bool finishTransition();

    /// The root layer of the running scene (its first child), or null.
    static engine::Node* runningRoot();
    /// The first descendant of `root` named `name`, or null.
    static engine::Node* find(engine::Node* root, const std::string& name);
    /// The label named `name` under `root` (null when none).
    static engine::Label* label(engine::Node* root, const std::string& name);
    /// The text of the first chip counter under `root` ("<none>" without one).
    static std::string chipCounterText(engine::Node* root);
    /// Audio calls of effect `name` ("playEffect" of "audio/ogg/<name>.ogg").
    size_t effectPlays(const std::string& name) const;
    /// The recorded requests whose method and path are as given.
    std::vector<testbackend::RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;

    /// Whether `SetUp` makes the writable directory before the settings are read.
    bool createWritableDirectory = false;

    TempDir dir;
    engine::TestEngine testEngine;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
    engine::UiHarness ui{input};
    testbackend::TestBackend backend;
    engine::NullAudioBackend* audio = nullptr;

private:
    std::string _tag;
};

}  // namespace testsupport
