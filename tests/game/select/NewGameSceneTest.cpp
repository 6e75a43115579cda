/*
 * Drives the new-game screen with taps, back presses and frame steps, and checks what it writes to
 * the shared GameManager and which screens it opens. Tests enter through open(), and popup() then
 * finds the world selection among the screen's direct children. GameManager outlives a scene, so
 * values are planted in it beforehand to show that the screen changes them. Leaving goes through a
 * transition, so the home screen is looked for after finishTransition().
 */
#include <string>

#include "GameManager.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Scenes/NewGameScene.h"
#include "Scenes/StartScene.h"
#include "SelectTestSupport.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/NodeFinder.h"

using engine::Director;
using engine::MenuItem;
using engine::Node;

namespace selecttest {
namespace {

class NewGameTest : public SelectTest {
protected:
    // Null when the scene does not run or when its root layer is of another type, so callers
    // assert the result before using it.
    NewGameScene* open() {
        if (!runScene(NewGameScene::createScene())) return nullptr;
        return dynamic_cast<NewGameScene*>(runningRoot());
    }
    static SelectWorldLayer* popup(NewGameScene* screen) {
        for (Node* child : screen->getChildren()) {
            if (auto* worlds = dynamic_cast<SelectWorldLayer*>(child)) return worlds;
        }
        return nullptr;
    }
    static MenuItem* item(Node* root, const char* name) {
        return engine::UiHarness::findMenuItem(root, name);
    }
};

TEST_F(NewGameTest, EnteringTheScreenClearsTheLastSession) {
    GameManager* game = GameManager::getInstance();
    // Each value planted here differs from the one expected after entry, so a field that entry
    // leaves alone fails its check.
    game->setGameMode(GameModeVersus);
    game->setGameId(77.0);
    game->setRematchId(9);
    game->setWorld("Art");
    game->setFinalPlayer(true);
    game->setOpponent({{"id", engine::Value(9)}});
    NewGameScene* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(game->getGameMode(), GameModeSingle);
    EXPECT_EQ(game->getGameId(), -1.0);
    EXPECT_EQ(game->getRematchId(), -1);
    EXPECT_EQ(game->getWorld(), "");
    EXPECT_FALSE(game->isFinalPlayer());
    EXPECT_TRUE(game->getOpponent().empty());
    EXPECT_NE(engine::UiHarness::findLabelWithText(screen, "New Game"), nullptr);
}

TEST_F(NewGameTest, EachChoiceStoresItsModeAndOpensTheWorldSelectionOverABlur) {
    struct Case {
        const char* button;
        GameMode mode;
    };
    for (const Case& c : {Case{NewGameScene::kRandomButtonName, GameModeVersus},
                          Case{NewGameScene::kLonelyButtonName, GameModeSingle}}) {
        SCOPED_TRACE(c.button);
        GameManager::getInstance()->setGameMode(c.mode == GameModeSingle ? GameModeVersus : GameModeSingle);
        GameManager::getInstance()->setFinalPlayer(true);
        NewGameScene* screen = open();
        ASSERT_NE(screen, nullptr);
        // Entering the screen clears this flag, so it is set again after open(); otherwise the tap
        // would have nothing to clear.
        GameManager::getInstance()->setFinalPlayer(true);
        ASSERT_TRUE(ui.tap(item(screen, c.button)));
        frames.step();
        EXPECT_EQ(GameManager::getInstance()->getGameMode(), c.mode);
        if (c.mode == GameModeVersus) {
            EXPECT_FALSE(GameManager::getInstance()->isFinalPlayer());
            EXPECT_EQ(GameManager::getInstance()->getRematchId(), -1);
        }
        SelectWorldLayer* worlds = popup(screen);
        ASSERT_NE(worlds, nullptr);
        EXPECT_EQ(worlds->getLocalZOrder(), NewGameScene::kWorldSelectionZOrder);
        Node* blur = worlds->getChildByName(NewGameScene::kBlurName);
        ASSERT_NE(dynamic_cast<engine::Sprite*>(blur), nullptr);
        EXPECT_EQ(blur->getLocalZOrder(), -1);
        // The popup swallows touches: the other choice below cannot be pressed.
        const char* other =
            c.mode == GameModeSingle ? NewGameScene::kRandomButtonName : NewGameScene::kLonelyButtonName;
        // The tap has to find its button; that the press was swallowed shows in the unchanged mode
        // and the single popup.
        ASSERT_TRUE(ui.tap(item(screen, other)));
        frames.step();
        EXPECT_EQ(GameManager::getInstance()->getGameMode(), c.mode);
        size_t popups = 0;
        // Each comparison adds 0 or 1, so a second popup opened by the tap would make the sum 2.
        for (Node* child : screen->getChildren())
            popups += child->getLocalZOrder() == NewGameScene::kWorldSelectionZOrder;
        EXPECT_EQ(popups, 1u);
    }
}

TEST_F(NewGameTest, TheBackKeyClosesThePopupFirstThenLeavesForTheHomeScreen) {
    NewGameScene* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(ui.tap(item(screen, NewGameScene::kLonelyButtonName)));
    frames.step();
    ASSERT_NE(popup(screen), nullptr);

    // While the popup is open it takes the back key, so this press must leave the same screen
    // running.
    input.pressBack();
    frames.step();
    EXPECT_EQ(popup(screen), nullptr);
    EXPECT_EQ(runningRoot(), screen);

    input.pressBack();
    frames.step();
    // While the transition lasts, the running scene is the fade itself, so its colour has to be
    // read before finishTransition() puts the home screen in its place.
    auto* fade = dynamic_cast<engine::TransitionFade*>(Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B(98, 221, 251));
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
}

TEST_F(NewGameTest, TheBackButtonLeavesForTheHomeScreen) {
    NewGameScene* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(ui.tap(item(screen, NewGameScene::kBackButtonName)));
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
}

}  // namespace
}  // namespace selecttest
