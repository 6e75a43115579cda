/*
 * Builds the overlay once in init (title, two buttons, key listener) and lets the level fill in
 * the rest: setResumeCallback gives the resume button its action, and setOpponent adds or replaces
 * the opponent's panel. The leave button is wired here to didClickDashboard, which reads the
 * session and game state at the moment of the click, reports a refused challenge if there is one,
 * and then replaces the scene. The key listener stays registered while the overlay is hidden and
 * checks visibility on each event.
 */
#include "Scenes/Layers/PauseLayer.h"

#include "ApiManager.h"
#include "Constants.h"
#include "GameManager.h"
#include "Helpers/GameUtils.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/LoginScene.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"

using namespace engine;

namespace {

const uint8_t kLayerOpacity = 170;
const float kTitleFontSize = 68.f;
const float kHeadingFontSize = 16.f;
const float kScoreFontSize = 32.f;
const float kBadgeScale = 0.7f;
const float kButtonPadding = 8.f;

// Returns null when the label cannot be made; the callers then leave that text out and carry on.
Label* shadowedLabel(const std::string& text, const char* font, float size) {
    Label* label = Label::createWithTTF(text, font, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (label) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
    }
    return label;
}

// The leave button's text, fixed when the layer is built.
const char* leaveTitle() {
    // The session is checked before the game mode, so a signed-out player gets "Quit" in every
    // mode.
    if (!ApiManager::getInstance()->isLoggedIn()) return "Quit";
    return GameManager::getInstance()->getGameMode() == GameModeVersus ? "Give Up" : "Dashboard";
}

}  // namespace

const char* const PauseLayer::kResumeButtonName = "resume";
const char* const PauseLayer::kLeaveButtonName = "leave";
const char* const PauseLayer::kOpponentBadgeName = "opponentBadge";
const char* const PauseLayer::kOpponentScoreName = "opponentScore";
const char* const PauseLayer::kOpponentHeadingName = "opponentHeading";

PauseLayer* PauseLayer::create() {
    // The new object belongs to this function until init succeeds; from then on the autorelease
    // pool holds it, and the caller must add or retain it to keep it.
    auto* layer = new PauseLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PauseLayer::~PauseLayer() = default;

bool PauseLayer::init() {
    if (!PopupLayer::init()) return false;
    setOpacity(kLayerOpacity);
    const Size win = Director::getInstance()->getWinSize();

    if (Label* title = shadowedLabel("Paused", kFontTitle, kTitleFontSize)) {
        title->setPosition(Vec2(0.5f * win.width, 0.85f * win.height));
        addChild(title);
    }

    _resumeButton = GameUtils::createDefaultButton("Resume");
    _leaveButton = GameUtils::createDefaultButton(leaveTitle());
    // A missing title is tolerated, but both buttons are required: they are the overlay's ways
    // back to the level and out of it. The check also has to precede the menu's argument list,
    // which ends at a null pointer.
    if (!_resumeButton || !_leaveButton) {
        log("PauseLayer: the buttons cannot be made");
        return false;
    }
    _resumeButton->setName(kResumeButtonName);
    _leaveButton->setName(kLeaveButtonName);
    // The resume button gets no callback here, so it does nothing until the level calls
    // setResumeCallback.
    _leaveButton->setCallback([this](Ref*) { didClickDashboard(); });
    Menu* menu = Menu::create(_resumeButton, _leaveButton, nullptr);
    if (!menu) return false;
    menu->alignItemsVerticallyWithPadding(kButtonPadding);
    // All parts sit on the vertical centre line at fixed fractions of the height. In a window 320
    // high the title is at 272, the opponent's heading at 240, the badge at 176, the score at 112
    // and this menu at 48.
    menu->setPosition(Vec2(0.5f * win.width, 0.15f * win.height));
    addChild(menu);

    // The level's own back key handler lies beneath: while paused no key may reach it.
    auto* keys = EventListenerKeyboard::create();
    if (!keys) return false;
    keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event* event) { onKeyEvent(event); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode, Event* event) { onKeyEvent(event); };
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void PauseLayer::setResumeCallback(const ccMenuCallback& callback) {
    if (_resumeButton) _resumeButton->setCallback(callback);
}

void PauseLayer::setOpponent(const ValueMap& opponent) {
    _opponent = opponent;
    // The old panel goes before the new one is built because both use the same node names;
    // removing by name afterwards could take out the new parts instead.
    removeChildByName(kOpponentHeadingName);
    removeChildByName(kOpponentBadgeName);
    removeChildByName(kOpponentScoreName);

    const Size win = Director::getInstance()->getWinSize();
    const PlayerBadge::Player player = PlayerBadge::playerFromMap(opponent);
    // A map without a score (an answer the back end cut short) shows "???" instead of a 0
    // that would look like a real result.
    auto score = opponent.find("score");
    const bool hasScore = score != opponent.end() && score->second.isNumber();
    const std::string scoreText = hasScore ? std::to_string(score->second.asInt()) : std::string("???");

    if (Label* heading = shadowedLabel("YOU ARE PLAYING AGAINST", kFontText, kHeadingFontSize)) {
        heading->setPosition(Vec2(0.5f * win.width, 0.75f * win.height));
        heading->setName(kOpponentHeadingName);
        addChild(heading);
    }
    if (Node* badge =
            createUserNode(player.name.c_str(), player.avatarUrl.c_str(), player.countryInitials.c_str(), true)) {
        badge->setScale(kBadgeScale);
        badge->setPosition(Vec2(0.5f * win.width, 0.55f * win.height));
        badge->setName(kOpponentBadgeName);
        addChild(badge);
    }
    if (Label* label = Label::createWithTTF(scoreText, kFontText, kScoreFontSize, Size::ZERO, TextHAlignment::CENTER,
                                            TextVAlignment::TOP)) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(Vec2(0.5f * win.width, 0.35f * win.height));
        label->setName(kOpponentScoreName);
        addChild(label);
    }
}

void PauseLayer::didClickDashboard() {
    SoundManager::getInstance()->playButtonEffect();
    ApiManager* api = ApiManager::getInstance();
    GameManager* game = GameManager::getInstance();
    Scene* next = nullptr;
    if (api->isLoggedIn()) {
        // Only a challenge the player answers exists on the back end; a game the player
        // opened is created by its result post, so leaving it has nothing to report.
        if (game->getGameMode() == GameModeVersus && game->isFinalPlayer()) {
            // The report carries score 0, no chips and no products. It is sent before the scene
            // changes, and the code goes on without waiting for the answer.
            api->updateGame(game->getGameId(), 0, kGameStatusRejected, 0, "");
        }
        next = StartScene::createScene();
    } else {
        next = LoginScene::createScene();
    }
    // If the target scene could not be created, nothing is replaced and the overlay stays up.
    if (next) Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, next, kTransitionColor));
}

Node* PauseLayer::createUserNode(const char* name, const char* avatarUrl, const char* countryInitials, bool flagRight) {
    return PlayerBadge::createUserNode(name, avatarUrl, countryInitials, flagRight);
}

void PauseLayer::onKeyEvent(Event* event) {
    // The visibility test lets keys through to the level while the overlay is hidden, since the
    // listener is never removed when hiding.
    if (isVisible() && event) event->stopPropagation();
}
