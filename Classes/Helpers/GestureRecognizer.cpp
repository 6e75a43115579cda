/*
 * Forwards single-touch events to this object's own touch methods and passes a recognised gesture
 * to the callback. The listener is registered in the constructor, then unregistered and released
 * in the destructor, because its lambdas capture this layer. The bounds check uses a box copied
 * from the parent, so it works once a parent is set.
 */
#include "Helpers/GestureRecognizer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"

using engine::Touch;

GestureRecognizer::GestureRecognizer() {
    _listener = engine::EventListenerTouchOneByOne::create();
    // Holds a reference of its own, so the pointer stays usable until the destructor releases it.
    _listener->retain();
    _listener->onTouchBegan = [this](Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    _listener->setSwallowTouches(false);
    if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(_listener, this);
    setCancelsTouchesInView(false);
}

GestureRecognizer::~GestureRecognizer() {
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    if (_listener) _listener->release();
}

void GestureRecognizer::setParent(engine::Node* parent) {
    Layer::setParent(parent);
    // Removal passes null, and the previous size, position and frame then stay in place.
    if (!parent) return;
    setContentSize(parent->getContentSize());
    setPosition(parent->getPosition());
    _frame = parent->getBoundingBox();
}

bool GestureRecognizer::isPositionBetweenBounds(const engine::Vec2& point) const { return _frame.containsPoint(point); }

float GestureRecognizer::distanceBetweenPoints(const engine::Vec2& a, const engine::Vec2& b) { return a.distance(b); }

void GestureRecognizer::gestureRecognized(engine::Ref* gesture) {
    if (_callback) _callback(gesture);
}

std::vector<Touch*> GestureRecognizer::createVectorWithTouch(Touch* touch) { return {touch}; }

void GestureRecognizer::stopTouchesPropagation(const std::vector<Touch*>& touches, engine::Event* event) {
    if (!_listener || !_listener->onTouchCancelled) return;
    for (Touch* touch : touches) _listener->onTouchCancelled(touch, event);
}
