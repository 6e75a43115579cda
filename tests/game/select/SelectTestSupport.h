#pragma once

// The fixture of the new-game, world and level selection tests: the shipped resources at the
// game's 384 × 512 points, a temporary writable directory with fresh stored settings, a
// recording audio backend, the offline ads plug-in, a store catalogue with the two world
// items, and a loopback back end for the client. Frames are 1/60 s.

#include <gtest/gtest.h>

#include <string>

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

namespace selecttest {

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

class SelectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Stores a session and lets a fresh client read it.
    void signIn();
    /// Puts `text` as "LevelsConfig.json" in front of the shipped file.
    void overrideLevelFile(const std::string& text);
    /// The shipped level file's text.
    static std::string shippedLevelFile();
    /// Runs `layer` alone in a new scene as the first scene, one frame later.
    engine::Scene* runInScene(engine::Node* layer);
    /// Makes `scene` the running scene (at once, no transition), one frame later.
    engine::Scene* runScene(engine::Scene* scene);
    /// Runs frames until the running scene is no transition any more.
    bool finishTransition();
    /// The root layer of the running scene (its first child), or null.
    static engine::Node* runningRoot();
    /// Effect plays of the button click ("click_1" … "click_3").
    size_t clickPlays() const;

    TempDir dir;
    engine::TestEngine testEngine;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
    engine::UiHarness ui{input};
    testbackend::TestBackend backend;
    engine::NullAudioBackend* audio = nullptr;
};

}  // namespace selecttest
