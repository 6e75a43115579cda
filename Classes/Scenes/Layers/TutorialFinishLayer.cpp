/*
 * Ends the tutorial with a title, a message and one button that leads to the log-in screen. init
 * builds the three elements, starts their staggered entrances and then registers a key listener
 * that holds keys back from the level below. The button leads to didClickPlay, which stores the
 * finished flag before it changes the scene. _leaving keeps that path from running twice.
 */
#include "Scenes/Layers/TutorialFinishLayer.h"

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Scenes/LoginScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"

using namespace engine;

namespace {

const uint8_t kLayerOpacity = 170;
const float kTitleFontSize = 68.f;
const float kMessageFontSize = 18.f;
const float kButtonPadding = 8.f;
const float kFadeDuration = 0.3f;
const float kScaleDuration = 0.5f;
const float kElasticPeriod = 0.7f;

// The entrance of one element: hidden and shrunk, then after `delay` a fade in followed by
// an elastic scale-up, so it shows when the scale-up begins.
void enter(Node* node, float delay) {
    // Lets init pass a title or message that could not be made.
    if (!node) return;
    node->setOpacity(0);
    node->setScale(0.f);
    // The steps run one after another, so the fade takes place at scale 0. With a delay of 0.2 s
    // the fade ends at 0.5 s and the scale-up at 1.0 s; the delays 0.5 and 0.8 end at 1.3 s and
    // 1.6 s.
    node->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(kFadeDuration, 255),
                                     EaseElasticOut::create(ScaleTo::create(kScaleDuration, 1.f), kElasticPeriod),
                                     nullptr));
}

}  // namespace

const char* const TutorialFinishLayer::kPlayButtonName = "playMore";

TutorialFinishLayer* TutorialFinishLayer::create() {
    auto* layer = new TutorialFinishLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The title and the message may be missing, but the popup base, the button, its menu and the key
// listener are required. If one of those fails, create deletes the layer and returns null.
bool TutorialFinishLayer::init() {
    if (!PopupLayer::init()) return false;
    setOpacity(kLayerOpacity);
    const Size win = Director::getInstance()->getWinSize();

    Label* title = Label::createWithTTF("Well done!", kFontTitle, kTitleFontSize, Size::ZERO, TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    if (title) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
        title->setPosition(Vec2(0.5f * win.width, 0.85f * win.height));
        addChild(title);
    }

    // Cut to whole units: a height of 568 gives 454.4 and so 454.
    const Size box(static_cast<float>(static_cast<int>(0.8f * win.width)),
                   static_cast<float>(static_cast<int>(0.8f * win.height)));
    Label* message = Label::createWithTTF("GO GET YOURSELF\nREGISTERED, YOU PLAYA!", kFontText, kMessageFontSize, box,
                                          TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (message) {
        message->setAnchorPoint(Vec2(0.5f, 0.5f));
        message->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
        message->setPosition(Vec2(0.5f * win.width, 0.5f * win.height));
        addChild(message);
    }

    _playButton = GameUtils::createDefaultButton("Play more!");
    // The button is the only way on from a layer that holds back touches and keys, so the layer is
    // not shown without it.
    if (!_playButton) {
        log("TutorialFinishLayer: the button cannot be made");
        return false;
    }
    _playButton->setName(kPlayButtonName);
    _playButton->setCallback([this](Ref*) { didClickPlay(); });
    Menu* menu = Menu::create(_playButton, nullptr);
    if (!menu) return false;
    menu->alignItemsVerticallyWithPadding(kButtonPadding);
    menu->setPosition(Vec2(0.5f * win.width, 0.07f * win.height));
    addChild(menu);

    enter(title, 0.2f);
    enter(message, 0.5f);
    enter(_playButton, 0.8f);

    // The level's back key handler lies beneath: it must not open the pause over this layer.
    auto* keys = EventListenerKeyboard::create();
    if (!keys) return false;
    // Press and release are both stopped, so a handler below that waits for either one gets
    // neither.
    keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event* event) { onKeyEvent(event); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode, Event* event) { onKeyEvent(event); };
    // Ties the listener to this layer's place in the scene graph, which puts it ahead of listeners
    // on nodes drawn beneath and removes it together with the layer.
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void TutorialFinishLayer::didClickPlay() {
    // The button can still be tapped while the scene fades. The flag is set before any other work,
    // so a second tap neither plays the sound again nor starts another scene change.
    if (_leaving) return;
    _leaving = true;
    SoundManager::getInstance()->playButtonEffect();
    // Stored before the scene changes, so the next start never opens the tutorial again.
    UserDefault* settings = UserDefault::getInstance();
    settings->setBoolForKey(kUDTutorialFinished, true);
    settings->flush();
    if (Scene* login = LoginScene::createScene()) {
        Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, login, kTransitionColor));
    }
}

// A hidden layer lets keys through to the level below.
void TutorialFinishLayer::onKeyEvent(Event* event) {
    if (isVisible() && event) event->stopPropagation();
}
