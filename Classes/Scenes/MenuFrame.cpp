#include "Scenes/MenuFrame.h"

#include "Helpers/GameUtils.h"
#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"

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

}  // namespace MenuFrame
