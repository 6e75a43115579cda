#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EngineState.h"
#include "PngFixture.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/FontResolver.h"
#include "engine/testing/TestEngine.h"

namespace visuals {

/// The font every text test measures with (Debian's fonts-dejavu-core).
inline const char* testFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

/// One engine per test: a 720 × 960 frame showing 384 × 512 points (fixed height), the
/// temporary directory as the only resource root and as the writable path, empty caches,
/// DejaVu Sans as the default font.
class VisualsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(dir.path());
        files->setSearchResolutionsOrder({});
        files->setWritablePath(dir / "writable/");
        testsupport::clearEngineCaches();
        engine::FontResolver::getInstance()->setDefaultFontPath(testFontPath());
    }
    void TearDown() override {
        engine::AutoreleasePool::getInstance()->clear();
        testsupport::clearEngineCaches();
        engine::FontResolver::getInstance()->setDefaultFontPath("");
    }
    /// Writes a pattern PNG of `width` × `height` pixels at `name` under the resource root.
    std::string addPng(const std::string& name, int width, int height) {
        testsupport::writeFile(dir / name, testsupport::makePng(width, height));
        return name;
    }
    engine::NullRenderBackend* backend() {
        return static_cast<engine::NullRenderBackend*>(engine::Director::getInstance()->getRenderer()->getBackend());
    }

    testsupport::TempDir dir{"visuals"};
    engine::TestEngine engine;
};

}  // namespace visuals
