/*
 * Shared steps for the selection tests: starting the store with a catalogue, swapping the level
 * file, putting nodes on screen and counting click sounds. A swapped level file goes into a folder
 * under the fixture's root, which then comes first in the search path until TearDown() restores
 * it. Layers reach the screen through runInScene() and runScene(), which use the one Director.
 */
#include "SelectTestSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ChipsCatalogue.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionScene.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"
#include "store/LifetimeGood.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/StoreService.h"

namespace selecttest {

namespace {

// Chips and the two world items of the shipped level file.
class WorldAssets : public testsupport::ChipsCatalogue {
public:
    WorldAssets() {
        addWorld("Science class", "Magnets and test tubes", "class_science");
        addWorld("Art class", "Brushes and clay", "class_art");
    }

private:
    void addWorld(const char* name, const char* description, const char* id) {
        addGood(store::LifetimeGood::create(name, description, id,
                                            store::PurchaseWithVirtualItem::create("currency_chips", 100)));
    }
};

}  // namespace

void SelectTest::TearDown() {
    GameFixture::TearDown();
    // The search path sits in a singleton, so a folder put in front by overrideLevelFile() would
    // otherwise reach into the next test.
    engine::FileUtils::getInstance()->setSearchPaths({"PVResources"});
}

void SelectTest::startStore() {
    WorldAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);
}

void SelectTest::overrideLevelFile(const std::string& text) {
    const std::string folder = root() + "levels/";
    std::filesystem::create_directories(folder);
    // Truncating lets one test write several texts in turn. The temporary stream closes at the end
    // of this statement, so the text is complete before the search path points to it.
    std::ofstream(folder + "LevelsConfig.json", std::ios::binary | std::ios::trunc) << text;
    engine::FileUtils::getInstance()->setSearchPaths({folder, "PVResources"});
}

std::string SelectTest::shippedLevelFile() {
    std::ifstream in(std::string(PENNIVO_RESOURCE_DIR) + "/LevelsConfig.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

engine::Scene* SelectTest::runInScene(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    return runScene(scene);
}

engine::Scene* SelectTest::runScene(engine::Scene* scene) {
    if (!scene) return nullptr;
    engine::Director* director = engine::Director::getInstance();
    // runWithScene() is for the first scene; later ones replace the running scene.
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    frames.step();
    return scene;
}

bool SelectTest::finishTransition() {
    // A replacement takes effect on the next frame; the fade then runs to its end.
    frames.step();
    return frames.runUntil([] {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene && !dynamic_cast<engine::TransitionScene*>(scene);
    });
}

size_t SelectTest::clickPlays() const {
    size_t count = 0;
    for (const auto& call : audio->calls()) {
        // find() == 0 accepts the path only when it starts with this prefix.
        if (call.name == "playEffect" && call.path.find("audio/ogg/click_") == 0) ++count;
    }
    return count;
}

}  // namespace selecttest
