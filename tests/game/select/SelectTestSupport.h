#pragma once

// The fixture of the new-game, world and level selection tests: the game fixture with a
// store catalogue holding the two world items, and a loopback back end for the client.
// Frames are 1/60 s.

#include <string>

#include "GameFixture.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace selecttest {

class SelectTest : public testsupport::GameFixture {
protected:
    SelectTest() : GameFixture("select") {}

    /// The game fixture's clean-up, then the shipped search path again.
    void TearDown() override;
    /// Starts the store with chips and the two world items of the shipped level file.
    void startStore() override;

    /// Stores a session and lets a fresh client read it.
    void signIn() { GameFixture::signIn(42); }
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
    /// Effect plays of the button click ("click_1" … "click_3").
    size_t clickPlays() const;
};

}  // namespace selecttest
