#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FramePump.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

namespace widgettest {

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

/// The game's frame (720 × 960 pixels, 384 × 512 points at fixed height: 1.875 pixels a
/// point), a running scene, a frame driver and touch injection. The engine clock is manual
/// and follows the frames.
class WidgetTest : public ::testing::Test {
protected:
    static constexpr float kPixelsPerPoint = 1.875f;

    void SetUp() override {
        engine::Clock::setManual(1000000, 1700000000);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { engine::Clock::setAutomatic(); }

    /// The frame pixel (y down) where the world point (points, y up) appears.
    static engine::Vec2 px(const engine::Vec2& world) { return engine::InputInjector::framePixelFor(world); }
    static engine::Vec2 px(float x, float y) { return px(engine::Vec2(x, y)); }

    /// Runs frames (with short pauses, so worker threads progress) until `done`; false after
    /// `seconds` of real time.
    bool waitFor(const std::function<bool()>& done, double seconds = 5.0) {
        return testsupport::pumpUntil([this] { frames.step(); }, done,
                                      std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    }

    engine::TestEngine testEngine;
    engine::Scene* scene = nullptr;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
};

}  // namespace widgettest
