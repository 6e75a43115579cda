#include "Scenes/NewGameScene.h"

#include <climits>

#include "Constants.h"
#include "GameManager.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Scenes/MenuFrame.h"
#include "NativeManager.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "Scenes/Layers/HudLayer.h"

using namespace engine;

namespace {

// The colour the menu screens fade through.
const Color3B kFrameFadeColor(98, 221, 251);
const int kHudZOrder = INT_MAX - 1000;

}  // namespace

const char* const NewGameScene::kRandomButtonName = "random";
const char* const NewGameScene::kLonelyButtonName = "lonely";
const char* const NewGameScene::kBackButtonName = "back";
const char* const NewGameScene::kBlurName = "blur";

Scene* NewGameScene::createScene() {
    Scene* scene = Scene::create();
    NewGameScene* layer = NewGameScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

NewGameScene* NewGameScene::create() {
    auto* layer = new NewGameScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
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

    if (Label* title = Label::createWithTTF("New Game", kFontTitle, 55.f, Size::ZERO, TextHAlignment::CENTER,
                                            TextVAlignment::CENTER)) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
        title->setPosition(Vec2(0.5f * W, 0.9f * H));
        addChild(title);
    }

    _menu = Menu::create();
    if (_menu) {
        if (MenuItemSprite* random = GameUtils::createDefaultButton("Play a random player")) {
            random->setName(kRandomButtonName);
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
    const Size size = getContentSize();
    Sprite* blur = nullptr;
    if (RenderTexture* picture =
            RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                  Texture2D::PixelFormat::RGBA4444, RenderTexture::DEPTH24_STENCIL8)) {
        picture->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
        visit(Director::getInstance()->getRenderer(),
              getParent() ? getParent()->getNodeToWorldTransform() : AffineTransform::IDENTITY, 0);
        picture->end();
        blur = GameUtils::blurSprite(picture->getSprite(), 0.5f);
    }
    SelectWorldLayer* worlds = SelectWorldLayer::create();
    if (!worlds) {
        log("NewGameScene: the world selection cannot be built");
        return;
    }
    if (blur) {
        blur->setScale(2.f);
        blur->setPosition(Vec2(0.5f * _size.width, 0.5f * _size.height));
        blur->setName(kBlurName);
        worlds->addChild(blur, -1);
    }
    addChild(worlds, kWorldSelectionZOrder);
}

void NewGameScene::didClickBack() {
    SoundManager::getInstance()->playButtonEffect();
    Scene* home = StartScene::createScene();
    if (!home) return;
    if (Scene* fade = TransitionFade::create(kTransitionDuration, home, kFrameFadeColor)) {
        Director::getInstance()->replaceScene(fade);
    }
}
