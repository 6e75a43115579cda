#include "Scenes/MenuFrame.h"

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Scenes/LoginScene.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace MenuFrame {

MenuItem* addBackButton(Node* owner, float W, float H, const std::function<void()>& onBack) {
    if (!owner) return nullptr;
    MenuItemSprite* back = GameUtils::createRoundButton("images/ui/btn_back.png", false, false);
    if (!back) return nullptr;
    back->setName("back");
    back->setAnchorPoint(Vec2(0.f, 1.f));
    back->setCallback([onBack](Ref*) { onBack(); });
    if (Menu* menu = Menu::create(back, nullptr)) {
        menu->setPosition(Vec2(0.04f * W, 0.97f * H));
        owner->addChild(menu);
    }
    return back;
}

void addBackKey(Node* owner, const std::function<void()>& onBack, bool logKeys) {
    if (!owner || !owner->getEventDispatcher()) return;
    auto* keys = EventListenerKeyboard::create();
    if (!keys) return;
    keys->onKeyReleased = [onBack, logKeys](EventKeyboard::KeyCode code, Event* event) {
        if (logKeys) log("clicked %i key", static_cast<int>(code));
        if (event) event->stopPropagation();
        if (code == EventKeyboard::KeyCode::KEY_BACK) onBack();
    };
    owner->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, owner);
}

bool replaceWithLogIn() {
    // Which frame and which running scene the last request came from.
    static unsigned int requestFrame = 0;
    static const Scene* requestScene = nullptr;
    static bool requested = false;
    Director* director = Director::getInstance();
    if (requested && requestFrame == director->getTotalFrames() && requestScene == director->getRunningScene()) {
        return false;
    }
    Scene* login = LoginScene::createScene();
    Scene* fade = login ? TransitionFade::create(kTransitionDuration, login, kTransitionColor) : nullptr;
    if (!fade) {
        log("the log-in screen could not be made");
        return false;
    }
    requested = true;
    requestFrame = director->getTotalFrames();
    requestScene = director->getRunningScene();
    director->replaceScene(fade);
    return true;
}

}  // namespace MenuFrame
