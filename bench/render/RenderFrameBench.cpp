// One game frame of a level-like screen (720 × 960 pixels, design 384 × 512 at content
// scale 1.875): a full-screen background, the track from one sheet, three coins, items,
// the aim line, the HUD (bar, labels, a clipped progress bar, a menu of buttons), with and
// without the pause popup over its blurred picture; and the one-time cost of making that
// blurred picture. Each iteration runs `Director::mainLoop` and waits for the GL
// work to finish (glFinish), so the figure is the whole frame on Mesa's rasteriser.
// The shipped levels: a frame of the tutorial, and of the busiest level at rest, paused and
// its pause picture made as the pause button makes it; a menu screen (the menu backdrop and
// rows) under a popup over its blurred copy.
//
// Each frame benchmark runs as the game draws (asBefore:0) and, as its reference, with
// everything drawn and blended as before pictures were known to be opaque (asBefore:1). It
// reports the 50th and 99th percentile of its timed frames and, from one more frame drawn
// after the timing with the backend's pixel count on, its overdraw (pixels its draws covered
// in the frame / the frame's pixels), the same for the render targets it drew, the quads
// drawn without blending and the drawing commands left out under an opaque picture that
// covers the screen.

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../BenchStats.h"
#include "../BusiestLevel.h"
#include "GameManager.h"
#include "GameMode.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/PopupLayer.h"
#include "LevelPlay.h"
#include "Scenes/MenuFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLES2RenderBackend.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/TestEngine.h"
#include "host/offscreen/EglOffscreenContext.h"

namespace {

using namespace engine;
using host::EglOffscreenContext;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kScale = 1.875f;
constexpr double kFramePixels = 720.0 * 960.0;

/// Times `frame` once per iteration and reports the 50th and 99th percentile of the frames.
void timeFrames(benchmark::State& state, const std::function<void()>& frame) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

/// With `asBefore` (argument 1 of the frame benchmarks, their reference), everything is drawn
/// and blended, as before pictures were known to be opaque.
void drawAsBefore(GLES2RenderBackend* backend, bool asBefore) {
    Director::getInstance()->getRenderer()->setLeavesOutCoveredDrawing(!asBefore);
    backend->setBlendsOpaquePictures(asBefore);
}

/// Draws one more frame with the pixel count on and reports what it drew (see the top).
void reportFrameStats(benchmark::State& state, GLES2RenderBackend* backend, const std::function<void()>& frame) {
    backend->setCountsPixels(true);
    frame();
    backend->setCountsPixels(false);
    state.counters["overdraw"] = backend->getFramePixelsShaded() / kFramePixels;
    state.counters["targets_overdraw"] = backend->getTargetPixelsShaded() / kFramePixels;
    state.counters["opaque_quads"] = static_cast<double>(backend->getOpaqueQuadCount());
    state.counters["covered_cmds"] = static_cast<double>(Director::getInstance()->getRenderer()->getCoveredCommandCount());
    state.counters["draw_calls"] = static_cast<double>(backend->getDrawCallCount());
    state.counters["quads"] = static_cast<double>(backend->getQuadCount());
}

// A texture with a soft round shape on a transparent ground, so blending does real work.
Texture2D* pictureTexture(int w, int h, const Color4B& color) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x + 0.5f) / w - 0.5f;
            const float dy = (y + 0.5f) / h - 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy) * 2.f;
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(color.r * (0.6f + 0.4f * (1.f - dy)));
            p[1] = color.g;
            p[2] = static_cast<uint8_t>(color.b * (0.5f + 0.5f * dx + 0.5f));
            p[3] = d < 0.9f ? 255 : (d < 1.f ? static_cast<uint8_t>((1.f - d) * 2550.f) : 0);
        }
    auto* texture = new Texture2D();
    texture->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size(w / kScale, h / kScale));
    texture->autorelease();
    return texture;
}

Texture2D* backgroundTexture() {
    std::vector<uint8_t> px(720 * 960 * 4);
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 720; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 720 + x) * 4];
            p[0] = static_cast<uint8_t>(40 + y / 8);
            p[1] = static_cast<uint8_t>(90 + x / 12);
            p[2] = 160;
            p[3] = 255;
        }
    auto* texture = new Texture2D();
    texture->initWithData(px.data(), px.size(), Texture2D::PixelFormat::RGBA8888, 720, 960, Size(384.f, 512.f));
    texture->autorelease();
    return texture;
}

class LevelScreen {
public:
    LevelScreen(bool blurredPopup, bool asBefore) {
        context = EglOffscreenContext::create();
        if (!context) return;
        engine.reset(new TestEngine(Size(720.f, 960.f), Size(384.f, 512.f), ResolutionPolicy::FIXED_HEIGHT));
        Director* director = Director::getInstance();
        director->setContentScaleFactor(kScale);
        FileUtils::getInstance()->setDefaultResourceRootPath(PENNIVO_RESOURCE_DIR);
        auto gl = GLES2RenderBackend::create(720, 960, true);
        if (!gl) return;
        backend = gl.get();
        director->getRenderer()->setBackend(std::move(gl));
        drawAsBefore(backend, asBefore);
        build(blurredPopup);
        director->runWithScene(scene);
    }

    ~LevelScreen() {
        engine.reset();
        Director::getInstance()->getRenderer()->setLeavesOutCoveredDrawing(true);
        if (backend) Director::getInstance()->getRenderer()->setBackend(nullptr);
        AutoreleasePool::getInstance()->clear();
    }

    bool ready() const { return backend != nullptr; }

    void frame(int index) {
        // The HUD's counter changes now and then, as the score and shot count do.
        if (index % 30 == 0) {
            char text[32];
            std::snprintf(text, sizeof text, "Score %d", index / 30);
            counter->setString(text);
        }
        for (size_t i = 0; i < coins.size(); ++i) coins[i]->setRotation(coins[i]->getRotation() + 2.f + i);
        Director::getInstance()->mainLoop(1.f / 60.f);
        glFinish();
    }

    GLES2RenderBackend* backend = nullptr;

private:
    void build(bool blurredPopup) {
        scene = Scene::create();
        Sprite* background = Sprite::createWithTexture(backgroundTexture());
        background->setAnchorPoint(Vec2::ZERO);
        scene->addChild(background);

        // The track: 36 tiles from one sheet texture.
        Texture2D* sheet = pictureTexture(512, 512, Color4B(220, 200, 120, 255));
        for (int i = 0; i < 36; ++i) {
            Sprite* tile = Sprite::createWithTexture(sheet, Rect((i % 4) * 68.f, (i / 4 % 4) * 68.f, 68.f, 68.f));
            tile->setPosition(Vec2(30.f + (i % 6) * 64.f, 60.f + (i / 6) * 64.f));
            tile->setRotation(i * 10.f);
            scene->addChild(tile);
        }
        Texture2D* coin = pictureTexture(96, 96, Color4B(240, 190, 60, 255));
        for (int i = 0; i < 3; ++i) {
            Sprite* sprite = Sprite::createWithTexture(coin);
            sprite->setPosition(Vec2(120.f + i * 70.f, 180.f + i * 40.f));
            scene->addChild(sprite);
            coins.push_back(sprite);
        }
        Texture2D* star = pictureTexture(48, 48, Color4B(255, 240, 120, 255));
        for (int i = 0; i < 12; ++i) {
            Sprite* sprite = Sprite::createWithTexture(star);
            sprite->setPosition(Vec2(40.f + i * 28.f, 380.f + (i % 3) * 14.f));
            scene->addChild(sprite);
        }
        // The aim line and the pull circle.
        DrawNode* aim = DrawNode::create();
        aim->setLineWidth(2.f);
        for (int i = 0; i < 20; ++i)
            aim->drawLine(Vec2(190.f + i * 6.f, 220.f + i * 4.f), Vec2(193.f + i * 6.f, 222.f + i * 4.f),
                          Color4F(1.f, 1.f, 1.f, 0.8f));
        aim->drawDot(Vec2(190.f, 220.f), 30.f, Color4F(1.f, 1.f, 1.f, 0.25f));
        scene->addChild(aim);

        // The HUD: a bar, labels, a clipped progress bar and a row of buttons.
        LayerColor* bar = LayerColor::create(Color4B(0, 0, 0, 120), 384.f, 48.f);
        bar->setPosition(Vec2(0.f, 464.f));
        scene->addChild(bar);
        Label* level = Label::createWithTTF("World 2 - Level 7", kFont, 18.f);
        level->setPosition(Vec2(110.f, 488.f));
        scene->addChild(level);
        counter = Label::createWithTTF("Score 0", kFont, 18.f);
        counter->setPosition(Vec2(300.f, 488.f));
        scene->addChild(counter);
        DrawNode* stencil = DrawNode::create();
        stencil->drawSolidRect(Vec2(0.f, 0.f), Vec2(120.f, 12.f), Color4F(1.f, 1.f, 1.f, 1.f));
        ClippingNode* progress = ClippingNode::create(stencil);
        progress->setPosition(Vec2(132.f, 450.f));
        Sprite* fill = Sprite::createWithTexture(pictureTexture(320, 24, Color4B(80, 220, 90, 255)));
        fill->setAnchorPoint(Vec2::ZERO);
        progress->addChild(fill);
        scene->addChild(progress);
        Texture2D* button = pictureTexture(120, 120, Color4B(250, 120, 60, 255));
        for (int i = 0; i < 3; ++i) {
            Sprite* sprite = Sprite::createWithTexture(button);
            sprite->setPosition(Vec2(300.f + i * 0.f, 40.f + i * 70.f));
            scene->addChild(sprite);
            Label* caption = Label::createWithTTF(i == 0 ? "Undo" : (i == 1 ? "Retry" : "Pause"), kFont, 12.f);
            caption->setPosition(sprite->getPosition());
            scene->addChild(caption);
        }

        if (blurredPopup) {
            // The pause popup over the blurred picture of the screen, made once as the game
            // makes it, then drawn as a plain sprite.
            Sprite* blurred = snapshotAndBlur();
            blurred->setAnchorPoint(Vec2::ZERO);
            blurred->setScale(2.f);
            scene->addChild(blurred);
            scene->addChild(LayerColor::create(Color4B(0, 0, 0, 100)));
            Label* title = Label::createWithTTF("Paused", kFont, 36.f);
            title->setPosition(Vec2(192.f, 320.f));
            scene->addChild(title);
        }
    }

public:
    /// The screen drawn into a texture of its 384 × 512 points at `resolution` (1: 720 × 960
    /// pixels).
    RenderTexture* snapshot(float resolution) {
        RenderTexture* snapshot = RenderTexture::create(384, 512, Texture2D::PixelFormat::RGBA8888,
                                                        RenderTexture::DEPTH24_STENCIL8, resolution);
        snapshot->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
        scene->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
        snapshot->end();
        return snapshot;
    }

    /// The game's pause picture: the screen's snapshot at the resolution the game takes it
    /// at, blurred into a texture of half its size by the game's two-pass blur; the sprite of it.
    Sprite* snapshotAndBlur() {
        RenderTexture* snapshot = this->snapshot(GameUtils::kSnapshotResolution);
        return GameUtils::blurSprite(snapshot->getSprite(), 0.5f);
    }

    /// The same with the snapshot at full resolution, for reference.
    Sprite* fullResolutionSnapshotAndBlur() {
        RenderTexture* snapshot = this->snapshot(1.f);
        return GameUtils::blurSprite(snapshot->getSprite(), 0.5f);
    }

    /// The same picture blurred as it was before, for reference: the whole tent grid (radius
    /// 15 pixels, 6 samples a side) in one shader pass.
    Sprite* snapshotAndBlurInOnePass() {
        Renderer* renderer = Director::getInstance()->getRenderer();
        RenderTexture* snapshot = this->snapshot(1.f);
        Sprite* copy = Sprite::createWithTexture(snapshot->getTexture());
        copy->setAnchorPoint(Vec2::ZERO);
        copy->setScale(0.5f);
        const std::string blur = FileUtils::getInstance()->getStringFromFile("shaders/blur.fsh");
        if (GLProgram* program = GLProgram::createWithByteArrays(ccPositionTextureColor_noMVP_vert, blur.c_str())) {
            GLProgramState* state = GLProgramState::create(program);
            state->setUniformVec2("resolution", Vec2(720.f, 960.f));
            state->setUniformFloat("blurRadius", 15.f);
            state->setUniformFloat("sampleNum", 6.f);
            copy->setGLProgramState(state);
        }
        RenderTexture* target = RenderTexture::create(192, 256, Texture2D::PixelFormat::RGBA8888,
                                                      RenderTexture::DEPTH24_STENCIL8);
        target->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
        copy->visit(renderer, AffineTransform::IDENTITY, 0);
        target->end();
        return Sprite::createWithTexture(target->getTexture());
    }

private:
    std::unique_ptr<EglOffscreenContext> context;
    std::unique_ptr<TestEngine> engine;
    Scene* scene = nullptr;
    Label* counter = nullptr;
    std::vector<Sprite*> coins;
};

void runLevelScreen(benchmark::State& state, bool blurredPopup) {
    LevelScreen screen(blurredPopup, state.range(0) != 0);
    if (!screen.ready()) {
        state.SkipWithError("no EGL surfaceless context (Mesa)");
        return;
    }
    // Warm up: uploads and program compiles happen in the first frames.
    for (int i = 0; i < 5; ++i) screen.frame(i);
    int index = 5;
    timeFrames(state, [&] { screen.frame(index++); });
    reportFrameStats(state, screen.backend, [&] { screen.frame(index++); });
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(screen.backend->getRendererName());
}

void BM_LevelScreenFrame(benchmark::State& state) { runLevelScreen(state, false); }
void BM_LevelScreenWithPausePopupFrame(benchmark::State& state) { runLevelScreen(state, true); }

enum class PausePicture { GAME, FULL_RESOLUTION, ONE_PASS };

void runPausePicture(benchmark::State& state, PausePicture kind) {
    LevelScreen screen(false, false);
    if (!screen.ready()) {
        state.SkipWithError("no EGL surfaceless context (Mesa)");
        return;
    }
    screen.frame(0);
    for (auto _ : state) {
        switch (kind) {
            case PausePicture::GAME: benchmark::DoNotOptimize(screen.snapshotAndBlur()); break;
            case PausePicture::FULL_RESOLUTION: benchmark::DoNotOptimize(screen.fullResolutionSnapshotAndBlur()); break;
            case PausePicture::ONE_PASS: benchmark::DoNotOptimize(screen.snapshotAndBlurInOnePass()); break;
        }
        glFinish();
        AutoreleasePool::getInstance()->clear();
    }
}

void BM_PausePictureSnapshotAndBlur(benchmark::State& state) { runPausePicture(state, PausePicture::GAME); }
void BM_PausePictureFullResolutionSnapshotAndBlur(benchmark::State& state) {
    runPausePicture(state, PausePicture::FULL_RESOLUTION);
}
void BM_PausePictureSnapshotAndOnePassBlur(benchmark::State& state) { runPausePicture(state, PausePicture::ONE_PASS); }

/// The engine as the game sets it up for a level (the shipped resources), drawing through the
/// GL backend into a 720 × 960 frame off-screen, as the game draws or `asBefore`.
class ShippedEngine {
public:
    explicit ShippedEngine(bool asBefore) {
        context = EglOffscreenContext::create();
        if (!context) return;
        dir = levelplay::makeTempDir();
        engine = std::make_unique<TestEngine>();
        levelplay::setUpEngine(PENNIVO_RESOURCE_DIR, dir);
        auto gl = GLES2RenderBackend::create(720, 960, true);
        backend = gl.get();
        if (!backend) return;
        Director::getInstance()->getRenderer()->setBackend(std::move(gl));
        drawAsBefore(backend, asBefore);
    }
    ~ShippedEngine() {
        Director* director = Director::getInstance();
        director->getRenderer()->setLeavesOutCoveredDrawing(true);
        director->resetForTests();
        levelplay::tearDownEngine();
        director->getRenderer()->setBackend(nullptr);
        engine.reset();
        AutoreleasePool::getInstance()->clear();
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    /// One frame, the GL work finished.
    void frame() {
        frames.step();
        glFinish();
    }

    GLES2RenderBackend* backend = nullptr;
    FrameDriver frames{1.f / 60.f};

private:
    std::unique_ptr<EglOffscreenContext> context;
    std::string dir;
    std::unique_ptr<TestEngine> engine;
};

/// A frame of the tutorial level as the game first shows it (the shipped level, its HUD and
/// its hint), with the draw calls and quads it takes.
void BM_TutorialFrame(benchmark::State& state) {
    ShippedEngine shipped(state.range(0) != 0);
    if (!shipped.backend) {
        state.SkipWithError("no EGL surfaceless context (Mesa)");
        return;
    }
    GameManager::getInstance()->setGameMode(GameModeTutorial);
    if (Scene* scene = GameScene::createScene("tutorial", 0)) Director::getInstance()->runWithScene(scene);
    shipped.frames.advance(5.f);  // past the intro, as the first screen is seen
    timeFrames(state, [&] { shipped.frame(); });
    reportFrameStats(state, shipped.backend, [&] { shipped.frame(); });
}

/// The busiest shipped level (see BusiestLevel.h) on the GL backend, past its intro.
class BusyLevel : public ShippedEngine {
public:
    explicit BusyLevel(bool asBefore) : ShippedEngine(asBefore) {
        if (!backend) return;
        level = bench::findBusiestLevel(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json");
        Scene* scene = level.found() ? GameScene::createScene(level.world.c_str(), level.index) : nullptr;
        if (!scene) return;
        for (Node* child : scene->getChildren()) {
            if (auto* game = dynamic_cast<GameScene*>(child)) layer = game;
        }
        Director::getInstance()->runWithScene(scene);
        frames.advance(5.f);  // past the intro, as the level is first played
    }
    bool ready() const { return layer != nullptr; }

    GameScene* layer = nullptr;
    bench::BusyLevel level;
};

void runBusyLevelFrame(benchmark::State& state, bool paused) {
    BusyLevel busy(state.range(0) != 0);
    if (!busy.ready()) {
        state.SkipWithError("no EGL surfaceless context (Mesa), or the level did not load");
        return;
    }
    if (paused) {
        busy.layer->didClickPause(nullptr);
        busy.frames.advance(0.5f);
    }
    timeFrames(state, [&] { busy.frame(); });
    reportFrameStats(state, busy.backend, [&] { busy.frame(); });
    state.SetLabel(busy.level.describe());
}

void BM_BusyLevelFrame(benchmark::State& state) { runBusyLevelFrame(state, false); }
void BM_BusyLevelPausedFrame(benchmark::State& state) { runBusyLevelFrame(state, true); }

/// The pause picture of the busiest level as the pause button makes it: the level drawn into
/// the snapshot and blurred (resumed again, untimed, before the next).
void BM_BusyLevelPausePicture(benchmark::State& state) {
    BusyLevel busy(state.range(0) != 0);
    if (!busy.ready()) {
        state.SkipWithError("no EGL surfaceless context (Mesa), or the level did not load");
        return;
    }
    for (auto _ : state) {
        busy.layer->didClickPause(nullptr);
        glFinish();
        state.PauseTiming();
        busy.layer->didClickResume();
        AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    state.SetLabel(busy.level.describe());
}

/// A menu screen: the menu backdrop and a column of rows (a picture, a name, a score each),
/// under a popup over its blurred copy, as the home screen shows a past game's result.
void BM_MenuScreenWithPopupFrame(benchmark::State& state) {
    ShippedEngine shipped(state.range(0) != 0);
    if (!shipped.backend) {
        state.SkipWithError("no EGL surfaceless context (Mesa)");
        return;
    }
    Scene* scene = Scene::create();
    Layer* screen = Layer::create();
    scene->addChild(screen);
    if (BackgroundLayer* backdrop = BackgroundLayer::create("menu")) screen->addChild(backdrop);
    Texture2D* badge = pictureTexture(96, 96, Color4B(90, 160, 240, 255));
    for (int i = 0; i < 7; ++i) {
        const float y = 440.f - i * 58.f;
        Sprite* picture = Sprite::createWithTexture(badge);
        picture->setPosition(Vec2(50.f, y));
        screen->addChild(picture);
        Label* name = Label::createWithTTF("Player " + std::to_string(i + 1), kFont, 16.f);
        name->setPosition(Vec2(170.f, y + 8.f));
        screen->addChild(name);
        Label* score = Label::createWithTTF(std::to_string(12000 - 700 * i), kFont, 14.f);
        score->setPosition(Vec2(300.f, y - 10.f));
        screen->addChild(score);
    }
    Director::getInstance()->runWithScene(scene);
    shipped.frames.step(2);
    PopupLayer* popup = PopupLayer::create();
    popup->setOpacity(170);
    if (Sprite* blurred = MenuFrame::blurredCopy(screen)) popup->addChild(blurred, -1);
    Label* title = Label::createWithTTF("YOU WON", kFont, 36.f);
    title->setPosition(Vec2(192.f, 320.f));
    popup->addChild(title);
    screen->addChild(popup, INT_MAX);
    shipped.frames.step(5);
    timeFrames(state, [&] { shipped.frame(); });
    reportFrameStats(state, shipped.backend, [&] { shipped.frame(); });
}

}  // namespace

BENCHMARK(BM_LevelScreenFrame)->ArgName("asBefore")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_LevelScreenWithPausePopupFrame)->ArgName("asBefore")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_PausePictureSnapshotAndBlur)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_PausePictureFullResolutionSnapshotAndBlur)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_PausePictureSnapshotAndOnePassBlur)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);

BENCHMARK(BM_TutorialFrame)->ArgName("asBefore")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_BusyLevelFrame)->ArgName("asBefore")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_BusyLevelPausedFrame)->ArgName("asBefore")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_BusyLevelPausePicture)->ArgName("asBefore")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);
BENCHMARK(BM_MenuScreenWithPopupFrame)->ArgName("asBefore")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(withMinimum);

BENCHMARK_MAIN();
