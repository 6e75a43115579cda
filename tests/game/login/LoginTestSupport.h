#pragma once

// The fixture of the log-in screen's and chip counter's tests: the shipped resources at the
// game's 384 × 512 points, a temporary writable directory and fresh stored settings, a
// recording audio backend, the offline plug-ins, and a loopback test back end the client
// logs in against. Frames are 1/60 s.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "IAPEventHandler.h"
#include "TestBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"
#include "engine/testing/UiHarness.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace logintest {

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

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Stores a session for user `userId` and lets a fresh client read it.
    void signIn(int userId = 42);
    /// Runs `scene` as the first scene, one frame later.
    void runScene(engine::Scene* scene);
    /// Runs `layer` alone in a new scene as the first scene, one frame later.
    engine::Scene* runInScene(engine::Node* layer);
    /// Runs frames (with short real pauses, so back-end answers can arrive) until `done`.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));
    /// Runs frames for `wall` of real time, so answers that would come have come.
    void pumpFor(std::chrono::milliseconds wall);
    /// The root layer of the running scene (its first child), or null.
    static engine::Node* runningRoot();
    /// Audio calls of effect `name` ("playEffect" of "audio/ogg/<name>.ogg").
    size_t effectPlays(const std::string& name) const;
    /// The recorded requests whose method and path are as given.
    std::vector<testbackend::RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;

    TempDir dir;
    engine::TestEngine testEngine;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
    engine::UiHarness ui{input};
    testbackend::TestBackend backend;
    engine::NullAudioBackend* audio = nullptr;
    /// Turns the store's balance changes into the game's "onCurrencyBalanceChanged" event.
    IAPEventHandler storeBridge;
};

}  // namespace logintest
