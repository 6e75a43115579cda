#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GameMode.h"
#include "LevelPlay.h"
#include "Scenes/GameScene.h"
#include "engine/base/Geometry.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

namespace leveltest {

using levelplay::kFrame;
using levelplay::Shot;
/// Frames a shot may take from release to its verdict (coins stop well within 6 s).
constexpr int kShotFrames = 600;
/// Tolerance for positions that went through node transforms (points).
constexpr float kPointTolerance = 0.05f;


/// The engine as the game sets it up for a level, with the shipped resources (the
/// "resources-iphonehd" set at content scale 1.875, "PVResources" first), a fresh writable
/// directory and settings, a frozen engine clock that the frames move on, a recording audio
/// backend, the game session reset, and frames of 1/60 s with touch injection in frame pixels.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// A fresh engine and level set-up within one test (TearDown, then SetUp).
    void restart();

    /// Makes `json` the level file the scene reads (the shipped pictures and shapes stay).
    void useLevelFile(const std::string& json);

    /// Runs the level scene of `world` and `level` in `mode` as the first scene; null when it
    /// cannot be made.
    GameScene* open(const char* world, int level, GameMode mode = GameModeSingle);
    /// `open`, then plays the intro until the level accepts a shot.
    GameScene* openReady(const char* world, int level, GameMode mode = GameModeSingle);

    /// Frames until the level accepts a shot and the quiet period after a rebuild of the bodies
    /// is over (intro, verdict and undo done); false on time-out.
    bool playUntilReady(int maxFrames = 300);
    /// Frames until the running shot is decided or the level won; false on time-out.
    bool playUntilDecided(int maxFrames = kShotFrames);

    /// Takes `shot` with the fingers as a player does: when the pull would end off the screen
    /// the view is panned first so that it fits; then the finger goes down on the coin's centre,
    /// pulls away from the direction of the shot in a few moves and lifts.
    void shoot(const Shot& shot);
    /// Pulls coin `coin` by `distance` points (towards `pullDirection`) and lets go, as is.
    void pullAndRelease(int coin, const engine::Vec2& pullDirection, float distance);
    /// Drags the view by `delta` screen points, starting off the coins.
    void pan(const engine::Vec2& delta);

    /// The shot the level was planned around: the first coin straight at the goal button.
    Shot plannedShot() const;
    /// The unit vector from coin `coin` to the goal button's centre (screen points).
    engine::Vec2 directionToButton(int coin) const;

    /// The centre of `node` in screen points.
    static engine::Vec2 screenCentre(const engine::Node* node);
    /// Positions of the coins in the game layer.
    std::vector<engine::Vec2> coinPositions() const;
    /// Number of recorded plays of the effect `name`.
    int plays(const std::string& name) const;
    /// The score overlay's score (level score and bonus rows), or -1 without an overlay.
    int overlayScore() const;
    /// True when the scene layer holds a child of type T at `z`.
    template <typename T>
    T* overlay(int z) const;

    GameScene* scene = nullptr;
    /// The scene's state, read-only, and the set-ups a test starts from.
    GameSceneView* access = nullptr;
    GameSceneView::Setup* setup = nullptr;
    std::unique_ptr<engine::TestEngine> engine;
    engine::FrameDriver frames{kFrame};
    engine::InputInjector input{&frames};
    engine::NullAudioBackend* audio = nullptr;

private:
    /// The shared player of the scene under test.
    levelplay::Player player();

    std::string _dir;
    std::unique_ptr<GameSceneView> _access;
    std::unique_ptr<GameSceneView::Setup> _setup;
};

template <typename T>
T* LevelTest::overlay(int z) const {
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        auto* typed = dynamic_cast<T*>(child);
        if (typed && child->getLocalZOrder() == z) return typed;
    }
    return nullptr;
}

/// The world names and level counts of the shipped level file.
struct ShippedLevel {
    std::string world;
    int level;
};
std::vector<ShippedLevel> shippedLevels();

inline void PrintTo(const ShippedLevel& level, std::ostream* os) {
    *os << level.world << " " << level.level;
}

}  // namespace leveltest
