// A world whose unlocking item the store does not know (no product list yet) stays locked:
// its zero balance decides, wherever the world comes to stand.

#include "ChipsCatalogue.h"
#include "Helpers/PopupLayer.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "SelectTestSupport.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/testing/NodeFinder.h"
#include "store/StoreService.h"

namespace selecttest {
namespace {

class UnknownWorldItemTest : public SelectTest {
protected:
    // A store that knows the chips only.
    void startStore() override {
        testsupport::ChipsCatalogue assets;
        store::StoreService::getInstance()->startStoreService(&assets);
    }
};

TEST_F(UnknownWorldItemTest, AWorldWithAnItemTheStoreDoesNotKnowIsLockedAfterEveryTurn) {
    signIn();
    engine::Layer* screen = engine::Layer::create();
    runInScene(screen);
    SelectWorldLayer* worlds = SelectWorldLayer::create();
    ASSERT_NE(worlds, nullptr);
    screen->addChild(worlds, 200);
    frames.step();
    frames.advance(PopupLayer::APPEARING_SECONDS);  // the player sees it before tapping
    engine::MenuItem* buy = engine::UiHarness::findMenuItem(worlds, SelectWorldLayer::kBuyButtonName);
    engine::MenuItem* play = engine::UiHarness::findMenuItem(worlds, SelectWorldLayer::kPlayButtonName);
    // Math needs no item.
    EXPECT_TRUE(play->isVisible());
    EXPECT_FALSE(buy->isVisible());
    struct Step {
        const char* arrow;
        int index;
        const char* description;
    };
    const Step steps[] = {
        {SelectWorldLayer::kRightArrowName, 1, "EXPERIMENTS AND MAGNETS"},
        {SelectWorldLayer::kRightArrowName, 2, "PAINT, CLAY AND COLOUR"},
        {SelectWorldLayer::kLeftArrowName, 1, "EXPERIMENTS AND MAGNETS"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        ASSERT_TRUE(ui.tapItemNamed(worlds, step.arrow));
        frames.advance(0.6f);
        ASSERT_EQ(worlds->getCurrentIndex(), step.index);
        EXPECT_TRUE(buy->isVisible());
        EXPECT_FALSE(play->isVisible());
        EXPECT_FALSE(worlds->getWorldButtons()[static_cast<size_t>(step.index)]->isEnabled());
        // The world's own description: the store has no text for it.
        auto* description = dynamic_cast<engine::Label*>(
            engine::NodeFinder::findByName(worlds, SelectWorldLayer::kDescriptionName));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->getString(), step.description);
    }
}

}  // namespace
}  // namespace selecttest
