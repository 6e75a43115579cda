#include "Helpers/PopupLayer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"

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

bool PopupLayer::onTouchBegan(Touch*, Event*) { return isVisible(); }

void PopupLayer::onTouchMoved(Touch*, Event*) {}

void PopupLayer::onTouchEnded(Touch*, Event*) {}
