/*
 * Sizes a node to the window when it is initialised and gives it touch and key handlers that do
 * nothing, with onTouchBegan refusing the touch. A subclass overrides just the handlers it binds
 * to a listener.
 */
#include "engine/scene/Layer.h"
#include "engine/scene/SceneContext.h"

#include <cstdio>


namespace engine {

bool Layer::init() {
    if (!Node::init()) return false;
    // With a zero anchor the flag has no effect yet. It matters once a subclass sets another
    // anchor.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ZERO);
    setContentSize(SceneContext::currentWinSize());
    return true;
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

std::string Layer::getDescription() const {
    char buffer[160];
    std::snprintf(buffer, sizeof(buffer), "<Layer | Tag = %d | Name = %s>", _tag, _name.c_str());
    return buffer;
}

}  // namespace engine
