#include "Scenes/GameScene.h"

#include <cmath>

#include "Achievement.h"
#include "Constants.h"
#include "GameManager.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "Helpers/Physics/PhysicsBodySprite.h"
#include "Items/Coin.h"
#include "NativeManager.h"
#include "Scenes/Layers/PauseLayer.h"
#include "SoundManager.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/StoreInfo.h"
#include "store/VirtualGood.h"

using namespace engine;

namespace {

constexpr const char* kRetryItemId = "powerup_retry";
constexpr const char* kArrowSheet = "images/ui/arrow/arrow.plist";
constexpr float kBackdropLoadingScale = 1.1375f;
constexpr float kLoadingScale = 0.3f;

/// The chips price of the retry item when the catalogue sells it for another store item.
int catalogueRetryCost(int fallback) {
    // A dynamic_cast of a null pointer gives null, so an item absent from the catalogue and one of
    // another type both end in the fallback.
    auto* good =
        dynamic_cast<store::VirtualGood*>(store::StoreInfo::getInstance()->getItemByItemId(kRetryItemId));
    if (!good) return fallback;
    // An item sold in some other way, for example for real money, has no chips amount to read;
    // with retryCost still at its initial value, the result is then 50.
    auto* price = dynamic_cast<store::PurchaseWithVirtualItem*>(good->getPurchaseType());
    return price ? price->getAmount() : fallback;
}

}  // namespace

Scene* GameScene::createScene(const char* world, int level) {
    Scene* scene = Scene::createWithPhysics();
    if (!scene) return nullptr;
    if (PhysicsWorld* physics = scene->getPhysicsWorld()) {
        physics->setDebugDrawMask(PhysicsWorld::DEBUGDRAW_NONE);
        // Gravity would keep pulling the coins down the screen, and a shot is decided only after
        // they have come to rest.
        physics->setGravity(Vec2::ZERO);
    }
    GameScene* layer = GameScene::create(world, level);
    if (!layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create(const char* world, int level) {
    auto* layer = new GameScene();
    // The object is not in the autorelease pool yet, so a failed init must be answered with a
    // direct delete. The destructor therefore also has to work on a half-built layer, with empty
    // lists and a null snapshot.
    if (!layer->init(world, level)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

GameScene::~GameScene() {
    // Achievements are plain objects owned by this list and are deleted, whereas coins and items
    // are reference counted and only give back the reference held for their list.
    for (Achievement* achievement : achievementsEarned) delete achievement;
    achievementsEarned.clear();
    bonusScores.clear();
    usedPowerUps.clear();
    for (Coin* coin : coins) coin->release();
    for (PhysicsBodySprite* item : items) item->release();
    // Still null when the layer goes away before loadGame has run.
    if (snapshot) snapshot->release();
}

bool GameScene::init(const char* worldName, int levelIndex) {
    // 1.
    if (!BaseSceneLayer::init()) return false;
    // The page view of the level screen, and its effects preloaded on the first frame.
    NativeManager::trackPageView("Game");
    // 3.
    schedule(schedule_selector(GameScene::preloadAudio));

    // The start values are the members' initial values.

    // The aiming arrow's frames.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kArrowSheet);

    // The tutorial always charges the default.
    if (GameManager::getInstance()->getGameMode() != GameModeTutorial)
        retryCost = catalogueRetryCost(retryCost);

    // The screen's size and the level played.
    visibleSize = Director::getInstance()->getVisibleSize();
    // Building a std::string from a null pointer is undefined, so null becomes an empty name
    // first.
    world = worldName ? worldName : "";
    level = levelIndex;

    // The world's own backdrop, zoomed out while the level loads.
    std::string backdropName = world;
    // Lowercases a copy; the member keeps the spelling passed in, which is the one the level file
    // uses.
    GameUtils::stringToLower(backdropName);
    backdrop = BackgroundLayer::create(backdropName.c_str());
    if (backdrop) {
        backdrop->setScale(kBackdropLoadingScale);
        addChild(backdrop);
    }

    // "Loading..." until the level is built.
    loadingLabel = Label::createWithTTF("Loading...", kFontTitle, 42.f, Size::ZERO, TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    if (loadingLabel) {
        loadingLabel->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f), 0);
        loadingLabel->setPosition(Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f));
        addChild(loadingLabel, kZHud);
    }
    return true;
}

void GameScene::onEnter() {
    // The physics world is reached through the scene, which the layer does not have during init,
    // so manual stepping can be set here at the earliest.
    BaseSceneLayer::onEnter();
    // The level's world moves only when `tick` steps it, so contacts arrive inside `tick`.
    if (PhysicsWorld* physics = physicsWorld()) physics->setAutoStep(false);
}

void GameScene::onEnterTransitionDidFinish() {
    BaseSceneLayer::onEnterTransitionDidFinish();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](EventKeyboard::KeyCode keyCode, Event* event) {
        onKeyReleased(keyCode, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    schedule(schedule_selector(GameScene::loadGame));
}

void GameScene::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event) {
    // The pointer stays null until a pause layer exists, so an early back key does nothing, and a
    // pause already on show is not opened twice.
    if (keyCode == EventKeyboard::KeyCode::KEY_BACK && pauseLayer && !pauseLayer->isVisible()) {
        didClickPause(nullptr);
    }
    if (event) event->stopPropagation();
}

void GameScene::preloadAudio(float) {
    for (const std::string& effect : getLevelEffects())
        SoundManager::getInstance()->preloadEffect(effect.c_str());
    // A scheduled selector repeats each frame, so it has to remove itself to run once.
    unschedule(schedule_selector(GameScene::preloadAudio));
}

void GameScene::loadGame(float) {
    // Runs once.
    unschedule(schedule_selector(GameScene::loadGame));
    // The bodies' shapes.
    PhysicsBodyParser::getInstance()->parseJsonFile("physics/Physics.json");

    // The picture of the level that the pause and score layers show blurred.
    const Size& size = getContentSize();
    // RGBA4444 takes 2 bytes a pixel instead of the 4 of RGBA8888: 1000 by 500 pixels need 1 MB
    // rather than 2 MB.
    snapshot = GameUtils::createSnapshot(size, Texture2D::PixelFormat::RGBA4444);
    // The texture is not added to the scene graph here, so this reference keeps it alive until the
    // destructor releases it.
    if (snapshot) snapshot->retain();

    // Touches aim, shoot, pan and pinch.
    auto* touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<Touch*>& list, Event* event) {
        onTouchesBegan(list, event);
    };
    touches->onTouchesMoved = [this](const std::vector<Touch*>& list, Event* event) {
        onTouchesMoved(list, event);
    };
    touches->onTouchesEnded = [this](const std::vector<Touch*>& list, Event* event) {
        onTouchesEnded(list, event);
    };
    touches->onTouchesCancelled = [this](const std::vector<Touch*>& list, Event* event) {
        onTouchesCancelled(list, event);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    // The contact rules.
    contactListener = EventListenerPhysicsContact::create();
    // The returned bool decides whether the pair collides: false lets the coin pass through, as
    // for stars and magnet fields.
    contactListener->onContactBegin = [this](PhysicsContact& contact) { return onContactBegin(contact); };
    contactListener->onContactSeparate = [this](PhysicsContact& contact) { onContactSeperate(contact); };
    contactListener->onContactPostSolve = [this](PhysicsContact& contact,
                                                 const PhysicsContactPostSolve& solve) {
        onContactPostSolve(contact, solve);
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(contactListener, this);

    // The game layer that the camera scales and moves; the level fades in with it.
    gameLayer = Layer::create();
    // Keeps the half-built level out of sight until the intro fades it in.
    gameLayer->setOpacity(0);
    addChild(gameLayer);

    // The aiming arrow, hidden until a coin is aimed.
    arrow = Sprite::createWithSpriteFrameName("img_arrow_00000");
    if (arrow) {
        // With the anchor in the middle of the top edge, position, rotation and scale all apply to
        // that point.
        arrow->setAnchorPoint(Vec2(0.5f, 1.f));
        arrow->setVisible(false);
        // Lies above the coins and items, whose z-orders run from 200 to 700.
        gameLayer->addChild(arrow, 2000);
    }

    // The node the camera follows, at the layer's centre.
    cameraNode = Node::create();
    cameraNode->setPosition(
        Vec2(gameLayer->getContentSize().width * 0.5f, gameLayer->getContentSize().height * 0.5f));
    gameLayer->addChild(cameraNode, 1000);

    // The level file, walked into the game layer.
    std::vector<std::string> powerUps;
    // Fills powerUps, which createHud reads below, so the HUD has to come after the level.
    loadLevel(powerUps);

    // The coins and items in depth order by their height on the track, then the HUD over them.
    updateZOrders();
    // 11.
    createHud(powerUps);

    // Zoomed out for the intro.
    gameLayer->setCascadeOpacityEnabled(true);
    // Must precede the centring below, because the coins' centre is measured in screen points and
    // shifts with the layer's scale.
    gameLayer->setScale(kLoadingScale);

    // The coins centred on the screen.
    const Vec2 offset = Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f) - getCenterCoinPoint();
    // Moves the coins' centre to the middle of the screen. On an 800 by 600 view with the coins
    // centred at (400, 180), the offset is (0, 120) and the layer moves up by 120. Without coins
    // the centre equals the screen's, so nothing moves; shifts of up to one point are skipped.
    if (offset.length() > 1.f) gameLayer->setPosition(gameLayer->getPosition() + offset);

    // The frame loop, then the intro.
    schedule(schedule_selector(GameScene::tick));
    // 15.
    startAnimation();
}

const std::vector<std::string>& GameScene::getLevelEffects() {
    // Built once, on the first call, and shared by preloading and unloading, so both work on the
    // same names.
    static const std::vector<std::string> effects = {
        kSoundArrowStretch, kSoundArrowRelease, kSoundBounce,      kSoundHitCoin,
        kSoundCoinSlide,    kSoundHitCan,       kSoundHitMagnet,   kSoundMagnetAttract,
        kSoundStarCollect,  kSoundWaterPaint,   kSoundSchoolBell,  kSoundHitPaintTube,
        kSoundHitSticky,    kSoundHitSide,      kSoundHitTestTube, kSoundPoof,
    };
    return effects;
}

PhysicsWorld* GameScene::physicsWorld() const {
    Scene* scene = getScene();
    return scene ? scene->getPhysicsWorld() : nullptr;
}
