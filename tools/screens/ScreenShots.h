#pragma once

// The screen renderer's table: every built screen, each with how it is reached through the
// game's own code. One entry per screen; a new screen is one more entry in Screens.cpp.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/UiHarness.h"

namespace testbackend {
class TestBackend;
}

namespace screens {

/// What a screen's set-up can use: the frames, real touches, the test back end and the
/// writable directory (already holding the session and caches the entry asked for).
struct ScreenContext {
    engine::FrameDriver& frames;
    engine::InputInjector& input;
    engine::UiHarness& ui;
    testbackend::TestBackend& backend;
    std::string writablePath;

    /// Runs frames for `wall` of real time, so back-end answers arrive and are shown.
    void pumpFor(std::chrono::milliseconds wall);
};

/// How the game is found when the screen is built.
struct ScreenStart {
    bool signedIn = true;          // a stored session for the player (id 42)
    bool tutorialFinished = true;  // the tutorial was played before
};

struct ScreenEntry {
    const char* name;
    ScreenStart start;
    /// Scripts the back end and writes caches before the game launches (may be null).
    std::function<void(ScreenContext&)> prepare;
    /// Builds and shows the screen (the game has launched and its first scene runs), and
    /// plays it until it shows what the picture is of.
    std::function<void(ScreenContext&)> show;
};

/// The table, in the order the pictures are made.
const std::vector<ScreenEntry>& screenTable();

}  // namespace screens
