#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Scenes/GameScene.h"
#include "Scenes/GameSceneView.h"
#include "engine/base/Geometry.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

namespace engine {
class Label;
class NullAudioBackend;
class Node;
}  // namespace engine

class Coin;
class Hole;
class PhysicsBodySprite;
class Track;

/// Plays a level scene headless the way a player does: the engine set up as the game sets it
/// up for a level, frames of 1/60 s on a frozen engine clock, and shots given as real touches.
/// The shipped-levels test and the level solver share it, so a shot the solver finds is the
/// shot the test replays.
namespace levelplay {

/// A frame of play.
constexpr float kFrame = 1.f / 60.f;
/// Frames a shot may take from release to its verdict. The level scene decides a shot once no
/// coin moves; a coin held by a magnet may never rest, so whoever plays gives up here.
constexpr int kShotBound = 1200;
/// Frames from a verdict to the next shot (undo flash, body rebuild).
constexpr int kReadyBound = 600;

/// One planned shot: which coin, which way (unit vector on the screen) and how far it is
/// pulled, as a share of the longest pull.
struct Shot {
    int coin = 0;
    engine::Vec2 direction;
    float pull = 1.f;
};

/// The shot `degrees` counter-clockwise from the screen's right (0 = right, 90 = up).
Shot shotAt(int coin, float degrees, float pull);

/// Sets the engine up for a level with the shipped resources (the "resources-iphonehd" set at
/// content scale 1.875, "PVResources" first; with `largeSet` the "resources-ipadhd" set at
/// content scale 4, as the game picks it for frames from 1536 pixels wide) below `resourceDir`,
/// the writable directory
/// `writableDir`, fresh settings, a frozen engine clock that the frames move on, a recording
/// audio backend (returned, owned by the audio engine) and the game session reset.
engine::NullAudioBackend* setUpEngine(const std::string& resourceDir, const std::string& writableDir,
                                      bool largeSet = false);
/// Undoes `setUpEngine` (scenes, caches, settings, clock and session).
void tearDownEngine();
/// A fresh temporary directory ending in '/', or empty on failure.
std::string makeTempDir();

/// The centre of `node` in screen points.
engine::Vec2 screenCentre(const engine::Node* node);

/// A level scene being played: the touches and frames that reach it.
class Player {
public:
    Player(const GameSceneView* access, engine::FrameDriver* frames, engine::InputInjector* input)
        : _access(access), _frames(frames), _input(input) {}

    /// Frames until the level accepts a shot and the quiet period after a rebuild of the bodies
    /// is over (intro, verdict and undo done); false on time-out.
    bool playUntilReady(int maxFrames = 300);
    /// Frames until the running shot is decided or the level won; false on time-out.
    bool playUntilDecided(int maxFrames);

    /// Takes `shot` with the fingers: when the pull would end off the screen the view is
    /// panned first so that it fits; then the finger goes down on the coin's centre, pulls
    /// away from the direction of the shot in a few moves and lifts. False (nothing done) for
    /// a coin the level does not have or when there is no room to pan.
    bool shoot(const Shot& shot);
    /// Pulls coin `coin` by `distance` points (towards `pullDirection`) and lets go, as is.
    void pullAndRelease(int coin, const engine::Vec2& pullDirection, float distance);
    /// Drags the view by `delta` screen points, starting off the coins; false without room.
    bool pan(const engine::Vec2& delta);

    /// Positions of the coins in the game layer.
    std::vector<engine::Vec2> coinPositions() const;

private:
    const GameSceneView* _access;
    engine::FrameDriver* _frames;
    engine::InputInjector* _input;
};

}  // namespace levelplay
