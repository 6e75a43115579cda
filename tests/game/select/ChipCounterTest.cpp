/*
 * Checks that the root layer of the new-game scene, and the world and level selections placed on
 * top of it, each carry their own chip counter reading "0" for the signed-in player. All three are
 * on screen at once, so the lookup goes through direct children only; a deeper search from the
 * root could find a popup's counter instead.
 */
#include "Scenes/Layers/SelectLevelLayer.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Scenes/NewGameScene.h"
#include "SelectTestSupport.h"
#include "engine/scene/Label.h"

#include "Scenes/Layers/HudLayer.h"

namespace selecttest {
namespace {

class ChipCounterTest : public SelectTest {};

// The counter of a node's direct children at the counter's z-order, or null.
HudLayer* counterOf(engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
        auto* hud = dynamic_cast<HudLayer*>(child);
        if (hud && hud->getLocalZOrder() == HudLayer::kZOrder) return hud;
    }
    return nullptr;
}

TEST_F(ChipCounterTest, EveryScreenShowsTheSignedInPlayersChips) {
    signIn();
    engine::Scene* scene = runScene(NewGameScene::createScene());
    ASSERT_NE(scene, nullptr);
    SelectWorldLayer* worlds = SelectWorldLayer::create();
    SelectLevelLayer* levels = SelectLevelLayer::create("Math");
    ASSERT_NE(worlds, nullptr);
    ASSERT_NE(levels, nullptr);
    runningRoot()->addChild(worlds, 200);
    runningRoot()->addChild(levels, 201);
    frames.step();
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (engine::Node* screen :
         {runningRoot(), static_cast<engine::Node*>(worlds), static_cast<engine::Node*>(levels)}) {
        HudLayer* hud = counterOf(screen);
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->getChipsLabel(), nullptr);
        EXPECT_EQ(hud->getChipsLabel()->getString(), "0");
    }
}

}  // namespace
}  // namespace selecttest
