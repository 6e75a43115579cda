// The level file: any bytes as "LevelsConfig.json", the first level of "Math" opened in the
// level scene and played for half a second of frames (loading, placing the items, building
// their bodies, stepping the physics, the camera). Nothing may crash or reach an assertion.
#include "FuzzSupport.h"
#include "GameManager.h"
#include "Scenes/GameScene.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    static bool searchPathSet = false;
    const std::string folder = fuzz::workDir() + "levels/";
    if (!searchPathSet) {
        searchPathSet = true;
        std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
        paths.insert(paths.begin(), folder);
        engine::FileUtils::getInstance()->setSearchPaths(paths);
    }
    fuzz::writeFile(folder + "LevelsConfig.json", data, size);
    GameManager::getInstance()->reset();
    const int level = size > 0 ? data[size - 1] % 3 : 0;
    engine::Scene* scene = GameScene::createScene("Math", level);
    if (scene) {
        engine::Director* director = engine::Director::getInstance();
        director->runWithScene(scene);
        for (int i = 0; i < 30; ++i) {
            director->mainLoop(1.f / 60.f);
        }
        director->resetForTests();
    }
    fuzz::drainAutorelease();
    return 0;
}
