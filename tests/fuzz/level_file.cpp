// The level file: the input is a choice of level and play, then any bytes as "LevelsConfig.json".
// The choice picks one of the levels that file itself lists (by the game's own rule, as the
// level selection offers them), which the level scene then opens and places; the intro is
// played until the level takes a shot, and then one shot is taken with real touches and played
// for a while (items ticking, contacts, the camera). The seeds are the shipped level file with
// one choice for each of its levels (written from the shipped file when the target is built).
//
// Invariants: nothing crashes or reaches an assertion; a level is played with three coins or
// none; every coin, item and the button stand at finite places within a sane reach of the track.
//
//   input: world byte, level byte, play byte (bit 0: the tutorial's game mode; bit 1: take a
//          shot), shot byte (coin and angle), then the level file.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "GameManager.h"
#include "GameMode.h"
#include "Helpers/Physics/PhysicsBodySprite.h"
#include "Items/Coin.h"
#include "Items/Track.h"
#include "LevelFile.h"
#include "LevelPlay.h"
#include "Scenes/GameScene.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/InputInjector.h"

namespace {

constexpr size_t kChoiceBytes = 4;

struct Level {
    std::string world;
    int index = 0;
};

// Every level the file offers, world by world, in file order.
std::vector<Level> levelsOf(const std::string& text) {
    std::vector<Level> levels;
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject()) return levels;
    auto worlds = document.FindMember("worlds");
    if (worlds == document.MemberEnd() || !worlds->value.IsArray()) return levels;
    for (const rapidjson::Value& world : worlds->value.GetArray()) {
        if (!world.IsObject()) continue;
        auto name = world.FindMember("name");
        if (name == world.MemberEnd() || !name->value.IsString()) continue;
        const std::string worldName(name->value.GetString(), name->value.GetStringLength());
        // A later world of the same name is never the one the game opens.
        bool seen = false;
        for (const Level& level : levels) seen = seen || level.world == worldName;
        if (seen) continue;
        const size_t count = worldLevels(document, worldName).size();
        for (size_t i = 0; i < count; ++i) levels.push_back(Level{worldName, static_cast<int>(i)});
    }
    return levels;
}

// One seed for each level of the shipped file.
void writeSeeds(const std::string& folder, const std::string& text) {
    const std::vector<Level> levels = levelsOf(text);
    std::vector<std::string> worlds;
    for (const Level& level : levels) {
        if (worlds.empty() || worlds.back() != level.world) worlds.push_back(level.world);
        fuzz::writeSeed(folder, level.world + "-" + std::to_string(level.index),
                        {static_cast<uint8_t>(worlds.size() - 1), static_cast<uint8_t>(level.index), 2,
                         static_cast<uint8_t>(worlds.size() * 37 + level.index * 11)},
                        text);
    }
    std::printf("level_file: %zu seeds in %s\n", levels.size(), folder.c_str());
}

bool finiteNear(const engine::Vec2& p, const engine::Size& track) {
    // The file's fractions are kept within ten track sizes; the track stands at its half size.
    const float reachX = 12.f * std::max(track.width, 1.f);
    const float reachY = 12.f * std::max(track.height, 1.f);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= reachX && std::fabs(p.y) <= reachY;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::writeSeedsWhenAsked(*argc, *argv, writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    const std::string folder = fuzz::workDir() + "levels/";
    fuzz::searchFirst(folder);
    if (size < kChoiceBytes) return 0;
    const uint8_t worldByte = data[0], levelByte = data[1], play = data[2], shot = data[3];
    const std::string text(reinterpret_cast<const char*>(data) + kChoiceBytes, size - kChoiceBytes);
    fuzz::writeFile(folder + "LevelsConfig.json", reinterpret_cast<const uint8_t*>(text.data()), text.size());

    // The worlds of the file, and a level of the chosen one.
    const std::vector<Level> levels = levelsOf(text);
    std::string world = "Math";
    int level = levelByte;
    if (!levels.empty()) {
        std::vector<std::string> worlds;
        for (const Level& entry : levels) {
            if (worlds.empty() || worlds.back() != entry.world) worlds.push_back(entry.world);
        }
        world = worlds[worldByte % worlds.size()];
        int count = 0;
        for (const Level& entry : levels) count += entry.world == world ? 1 : 0;
        level = levelByte % count;
    }

    GameManager::getInstance()->reset();
    GameManager::getInstance()->setGameMode((play & 1) ? GameModeTutorial : GameModeSingle);
    engine::Scene* scene = GameScene::createScene(world.c_str(), level);
    FUZZ_CHECK(scene != nullptr);
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    engine::FrameDriver frames;
    engine::InputInjector input(&frames);
    auto* game = dynamic_cast<GameScene*>(scene->getChildren().empty() ? nullptr : scene->getChildren().front());
    FUZZ_CHECK(game != nullptr);
    GameSceneView access(game);
    levelplay::Player player(&access, &frames, &input);
    // Loading happens on the first frame after the transition; the intro zooms in after it.
    frames.step(2);

    const size_t coins = access.coins().size();
    FUZZ_CHECK(coins == 0 || coins == 3);
    if (Track* track = access.track()) {
        const engine::Size extent = track->getContentSize();
        for (Coin* coin : access.coins()) FUZZ_CHECK(finiteNear(coin->getPosition(), extent));
        for (PhysicsBodySprite* item : access.items()) {
            FUZZ_CHECK(finiteNear(item->getPosition(), extent));
            FUZZ_CHECK(std::isfinite(item->getZOrderYOffset()));
        }
    } else {
        FUZZ_CHECK(coins == 0 && access.items().empty());
    }

    if (coins == 3 && player.playUntilReady(150) && (play & 2)) {
        player.shoot(levelplay::shotAt(shot % 3, static_cast<float>(shot) * (360.f / 256.f), 0.4f + (play >> 2) / 100.f));
        player.playUntilDecided(90);
    } else {
        frames.step(10);
    }
    fuzz::endScenes();
    fuzz::drainAutorelease();
    return 0;
}
