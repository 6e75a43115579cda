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

#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

namespace widgettest {

/// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-widgets-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data())) _path = buffer.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The directory, without a trailing "/".
    const std::string& path() const { return _path; }
    std::string operator/(const std::string& relative) const { return _path + "/" + relative; }

    /// Writes `content` to `relative` (creating its folders); returns the full path.
    std::string write(const std::string& relative, const std::string& content) const {
        std::string full = *this / relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }

private:
    std::string _path;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frames.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    engine::TestEngine testEngine;
    engine::Scene* scene = nullptr;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
};

}  // namespace widgettest
