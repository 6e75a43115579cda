#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Clock.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/FontResolver.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"
#include "engine/testing/TestEngine.h"

namespace uitest {

/// The game's engine set-up for one test: a 720 × 960 frame showing 384 × 512 points, the
/// shipped resources with "PVResources" first and the "resources-iphonehd" pictures at
/// content scale 1.875, a temporary writable directory, empty caches, a recording audio
/// backend, and frames of 1/60 s with touch injection.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        useShippedResources();
        engine::FileUtils::getInstance()->setWritablePath(dir.folder() + "writable/");
        engine::Director::getInstance()->setContentScaleFactor(1.875f);
        resetCaches();
        auto recorder = std::make_unique<engine::NullAudioBackend>();
        audio = recorder.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(recorder));
    }

    void TearDown() override {
        engine::Clock::setAutomatic();
        engine::Director::getInstance()->resetForTests();
        engine::AutoreleasePool::getInstance()->clear();
        resetCaches();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
        audio = nullptr;
        useShippedResources();
    }

    static void useShippedResources() {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
        files->setSearchPaths({"PVResources"});
        files->setSearchResolutionsOrder({"resources-iphonehd"});
    }

    static void resetCaches() {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FontResolver::getInstance()->reset();
    }

    /// Runs `scene` as the first scene and lets one frame pass.
    void runScene(engine::Scene* scene) {
        engine::Director::getInstance()->runWithScene(scene);
        frames.step();
    }

    engine::NullRenderBackend* renderBackend() const {
        return static_cast<engine::NullRenderBackend*>(engine::Director::getInstance()->getRenderer()->getBackend());
    }

    /// Number of recorded audio calls named `name`.
    size_t audioCalls(const std::string& name) const {
        size_t count = 0;
        for (const auto& call : audio->calls()) count += call.name == name ? 1 : 0;
        return count;
    }

    testsupport::TempDir dir{"ui"};
    engine::TestEngine engine;
    engine::FrameDriver frames;
    engine::InputInjector input{&frames};
    engine::NullAudioBackend* audio = nullptr;
};

/// True when `text` ends with `suffix`.
inline bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace uitest
