/*
 * Offers the choice between a versus game and a game alone, then opens the world selection on top
 * of itself. Building the screen resets the game session, and a tap afterwards stores the chosen
 * mode in the shared game manager before the popup is created. The mode therefore has to be set
 * after the reset and before the world selection opens. Failure to build the popup shows an error
 * message and leaves the screen as it was.
 */
#include "Scenes/NewGameScene.h"

#include <climits>

#include "Constants.h"
#include "GameManager.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Scenes/MenuFrame.h"
#include "NativeManager.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "Scenes/Layers/HudLayer.h"

using namespace engine;

namespace {

// Far above `kWorldSelectionZOrder` (200), so the HUD stays drawn over the world selection popup,
// with 1000 values left above it.
const int kHudZOrder = INT_MAX - 1000;

}  // namespace

const char* const NewGameScene::kRandomButtonName = "random";
const char* const NewGameScene::kLonelyButtonName = "lonely";
// Has to match the name that `MenuFrame::addBackButton` gives its button, since that name is not
// passed from here.
const char* const NewGameScene::kBackButtonName = "back";
const char* const NewGameScene::kBlurName = "blur";

Scene* NewGameScene::createScene() {
    Scene* scene = Scene::create();
    NewGameScene* layer = NewGameScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}


bool NewGameScene::init() {
    if (!BaseSceneLayer::init()) return false;
    NativeManager::trackPageView("ChooseGameType");
    _size = Director::getInstance()->getVisibleSize();
    const float W = _size.width;
    const float H = _size.height;

    if (Node* hud = HudLayer::create()) addChild(hud, kHudZOrder);
    if (BackgroundLayer* backdrop = BackgroundLayer::create("menu")) addChild(backdrop);

    MenuFrame::addBackButton(this, W, H, [this] { didClickBack(); });

    MenuFrame::addBackKey(this, [this] { didClickBack(); });

    MenuFrame::addTitle(this, "New Game", W, H);

    _menu = Menu::create();
    if (_menu) {
        if (MenuItemSprite* random = GameUtils::createDefaultButton("Play a random player")) {
            random->setName(kRandomButtonName);
            // Positions are relative to the menu, which stands at half the width: x = 0 centres
            // the button. On a screen 800 high the two buttons sit at 440 and 360.
            random->setPosition(Vec2(0.f, 0.55f * H));
            random->setCallback([this](Ref*) { didClickRandomGame(); });
            _menu->addChild(random);
        }
        if (MenuItemSprite* lonely = GameUtils::createDefaultButton("Play on your own")) {
            lonely->setName(kLonelyButtonName);
            lonely->setPosition(Vec2(0.f, 0.45f * H));
            lonely->setCallback([this](Ref*) { didClickLonelyGame(); });
            _menu->addChild(lonely);
        }
        _menu->setPosition(Vec2(0.5f * W, 0.f));
        addChild(_menu);
    }

    // Every visit starts a clean session.
    GameManager::getInstance()->reset();
    return true;
}

void NewGameScene::onExit() {
    // The back key's action captures `this`, so its listener must not outlive the screen's stay on
    // stage.
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    BaseSceneLayer::onExit();
}

void NewGameScene::didClickRandomGame() {
    SoundManager::getInstance()->playButtonEffect();
    GameManager* game = GameManager::getInstance();
    game->setGameMode(GameModeVersus);
    game->setFinalPlayer(false);
    openWorldSelection();
}

void NewGameScene::didClickLonelyGame() {
    SoundManager::getInstance()->playButtonEffect();
    GameManager::getInstance()->setGameMode(GameModeSingle);
    openWorldSelection();
}

void NewGameScene::openWorldSelection() {
    // The picture is taken before the popup is added, otherwise the popup would appear in its own
    // backdrop. It is autoreleased, so the early return below needs no cleanup; when it is null
    // the popup opens without a backdrop.
    Sprite* blur = MenuFrame::blurredCopy(this);
    SelectWorldLayer* worlds = SelectWorldLayer::create();
    if (!worlds) {
        log("NewGameScene: the world selection cannot be built");
        ErrorPopupLayer::showMessage(this, _errorPopup, ErrorPopupLayer::kTryAgainText);
        return;
    }
    if (blur) {
        blur->setName(kBlurName);
        // The negative z-order puts the picture behind the popup's own content.
        worlds->addChild(blur, -1);
    }
    addChild(worlds, kWorldSelectionZOrder);
}

void NewGameScene::didClickBack() { MenuFrame::backToHome(); }
