#include "Helpers/PopupLayer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/ui/EditBox.h"

using namespace engine;

PopupLayer* PopupLayer::create() {
    auto* popup = new PopupLayer();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

PopupLayer::~PopupLayer() {
    // The guard's callback captures this, so its listener must be gone before the object is.
    stopGuard();
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
}

bool PopupLayer::init() {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    setSwallowsTouches(true);

    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) return false;
    // Through the virtual handlers, so derived popups can change what a touch does.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->setSwallowTouches(true);
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void PopupLayer::onEnter() {
    LayerColor::onEnter();
    guardTouches();
    if (isVisible()) ui::EditBox::closeKeyboardsOutside(this);
}

void PopupLayer::setVisible(bool visible) {
    const bool appears = visible && !isVisible();
    LayerColor::setVisible(visible);
    if (appears && isRunning()) ui::EditBox::closeKeyboardsOutside(this);
}

void PopupLayer::onExit() {
    stopGuard();
    LayerColor::onExit();
}

void PopupLayer::guardTouches() {
    _guardLeft = APPEARING_SECONDS;
    if (!_guardListener && _eventDispatcher) {
        auto* listener = EventListenerTouchOneByOne::create();
        if (!listener) return;
        // Ahead of every node's listener: while guarding, a visible popup swallows the touch
        // before its own menus see it.
        listener->onTouchBegan = [this](Touch*, Event*) {
            if (!isGuardingTouches() || !isRunning()) return false;
            for (const Node* node = this; node; node = node->getParent()) {
                if (!node->isVisible()) return false;
            }
            // A run of quick taps keeps the guard up: none of its taps lands on a button the
            // player has not looked at yet, however long the run goes on.
            _guardLeft = APPEARING_SECONDS;
            return true;
        };
        listener->setSwallowTouches(true);
        _eventDispatcher->addEventListenerWithFixedPriority(listener, -1);
        _guardListener = listener;
        _guardListener->retain();
    }
    schedule(schedule_selector(PopupLayer::tickGuard));
}

void PopupLayer::tickGuard(float dt) {
    _guardLeft -= dt;
    // Float subtraction rounds, so the countdown may end just above 0; the tolerance saves an
    // extra guarded frame.
    if (_guardLeft <= 1e-6f) stopGuard();
}

void PopupLayer::stopGuard() {
    // Repeated calls, such as onExit followed by the destructor, find a null pointer and release
    // nothing twice.
    _guardLeft = 0.f;
    unschedule(schedule_selector(PopupLayer::tickGuard));
    if (_guardListener) {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_guardListener);
        _guardListener->release();
        _guardListener = nullptr;
    }
}

bool PopupLayer::onTouchBegan(Touch*, Event*) { return isVisible(); }

void PopupLayer::onTouchMoved(Touch*, Event*) {}

void PopupLayer::onTouchEnded(Touch*, Event*) {}
