#pragma once

// The fixture of the level-end overlays' tests: the shipped resources at the game's
// 384 × 512 points, a temporary writable directory and fresh stored settings, a recording
// audio backend, the offline ads plug-in, a small store catalogue whose items carry back-end
// ids, and a loopback test back end the client posts results to. Frames are 1/60 s.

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
class Node;
class Scene;
}  // namespace engine

namespace scoretest {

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

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Restarts the store with the retry good priced at `chips` (50 from SetUp).
    void priceRetry(int chips);
    /// Stores a session for kUserId and lets a fresh client read it.
    void signIn();
    /// Runs `layer` alone in a new scene as the first scene, one frame later.
    engine::Scene* runInScene(engine::Node* layer);
    /// Runs frames (with short real pauses, so back-end answers can arrive) until `done`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames until `count` requests reached the back end and their answers had time to land.
    bool pumpUntilRequests(size_t count);

    /// The first descendant of `root` named `name`, or null.
    static engine::Node* find(engine::Node* root, const std::string& name);
    /// The label named `name` under `root` (null when none).
    static engine::Label* label(engine::Node* root, const std::string& name);
    /// The root layer of the running scene (its first child), or null.
    static engine::Node* runningRoot();
    /// True when the running scene's root layer is a `T`.
    template <typename T>
    static bool runningRootIs() {
        return dynamic_cast<T*>(runningRoot()) != nullptr;
    }

    /// Full-screen ads asked of the ads plug-in so far.
    static size_t fullScreenAds();
    /// Audio calls of effect `name` ("playEffect" of "audio/ogg/<name>.ogg").
    size_t effectPlays(const std::string& name) const;
    /// The recorded requests whose method and path are as given.
    std::vector<testbackend::RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;
    /// The JSON object of a request body as a value map (empty when it is not JSON).
    static engine::ValueMap jsonBody(const std::string& body);
    /// Store balance of an item.
    static int balance(const std::string& itemId);

    TempDir dir;
    engine::TestEngine testEngine;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
    engine::UiHarness ui{input};
    testbackend::TestBackend backend;
    engine::NullAudioBackend* audio = nullptr;
};

}  // namespace scoretest
