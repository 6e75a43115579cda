/*
 * Turns gestures into calls of the GL view's touch and key handlers. `tap`, `drag` and `pinch` are
 * built from the begin, move and end methods, with `frame` running the driver between them.
 * `_down` holds the last position of each touch that is down, and the touch methods keep to it: a
 * begin for an id already there is ignored, as are moves, ends and cancels for one that is not.
 * Without a GL view nothing is delivered.
 */
#include "engine/testing/InputInjector.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Node.h"
#include "engine/testing/FrameDriver.h"

namespace engine {

namespace {

GLView* view() {
    GLView* v = Director::getInstance()->getOpenGLView();
    if (!v) log("testing: no GL view; input not injected");
    return v;
}

}  // namespace

void InputInjector::frame(int frames) {
    if (_driver && frames > 0) _driver->step(frames);
}

// Picks the lowest id not in `_down`, so a gesture can run while other touches are held: with 0
// and 2 down it gives 1.
intptr_t InputInjector::freeId() const {
    intptr_t id = 0;
    while (_down.count(id)) ++id;
    return id;
}

void InputInjector::touchBegin(intptr_t id, const Vec2& framePixel) {
    GLView* v = view();
    if (!v || _down.count(id)) return;
    _down[id] = framePixel;
    v->handleTouchesBegin(1, &id, &framePixel.x, &framePixel.y);
}

void InputInjector::touchMove(intptr_t id, const Vec2& framePixel) {
    GLView* v = view();
    auto it = _down.find(id);
    if (!v || it == _down.end()) return;
    it->second = framePixel;
    std::vector<intptr_t> ids;
    std::vector<float> xs, ys;
    // `_down` already has the new position, so the event carries it along with the unchanged
    // positions of the other touches.
    for (const auto& entry : _down) {
        ids.push_back(entry.first);
        xs.push_back(entry.second.x);
        ys.push_back(entry.second.y);
    }
    v->handleTouchesMove(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
}

void InputInjector::touchEnd(intptr_t id, const Vec2& framePixel) {
    GLView* v = view();
    auto it = _down.find(id);
    if (!v || it == _down.end()) return;
    const Vec2 at = framePixel;  // may refer to the entry erased below
    _down.erase(it);
    v->handleTouchesEnd(1, &id, &at.x, &at.y);
}

void InputInjector::touchEnd(intptr_t id) {
    auto it = _down.find(id);
    if (it == _down.end()) return;
    const Vec2 at = it->second;
    touchEnd(id, at);
}

void InputInjector::touchCancel(intptr_t id) {
    GLView* v = view();
    auto it = _down.find(id);
    if (!v || it == _down.end()) return;
    Vec2 at = it->second;
    _down.erase(it);
    v->handleTouchesCancel(1, &id, &at.x, &at.y);
}

void InputInjector::tap(const Vec2& framePixel, int framesHeld) {
    intptr_t id = freeId();
    touchBegin(id, framePixel);
    frame(framesHeld);
    touchEnd(id, framePixel);
}

void InputInjector::drag(const Vec2& from, const Vec2& to, int steps) {
    steps = std::max(steps, 1);
    intptr_t id = freeId();
    touchBegin(id, from);
    frame();
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps the moves fall at 1/4, 1/2, 3/4 and 1 of the way, so the touch has reached
        // `to` before it ends.
        touchMove(id, from.lerp(to, static_cast<float>(i) / static_cast<float>(steps)));
        frame();
    }
    touchEnd(id, to);
}

void InputInjector::pinch(const Vec2& centre, float startDistance, float endDistance, int steps) {
    steps = std::max(steps, 1);
    intptr_t first = freeId();
    touchBegin(first, centre - Vec2(startDistance / 2.f, 0.f));
    // Taken only after the first touch is down; before that `freeId` would give the same id again.
    intptr_t second = freeId();
    touchBegin(second, centre + Vec2(startDistance / 2.f, 0.f));
    frame();
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float half = (startDistance + (endDistance - startDistance) * t) / 2.f;
        // Stored without an event of its own; the move of the second touch then sends both
        // positions in one call.
        _down[first] = centre - Vec2(half, 0.f);
        touchMove(second, centre + Vec2(half, 0.f));
        frame();
    }
    touchEnd(first);
    touchEnd(second);
}

void InputInjector::pressBack() { pressKey(EventKeyboard::KeyCode::KEY_BACK); }

void InputInjector::pressKey(EventKeyboard::KeyCode keyCode) {
    GLView* v = view();
    if (!v) return;
    v->handleKeyEvent(keyCode, true);
    v->handleKeyEvent(keyCode, false);
}

Vec2 InputInjector::framePixelFor(const Vec2& worldPoint) {
    GLView* v = Director::getInstance()->getOpenGLView();
    if (!v) return worldPoint;
    const Rect& port = v->getViewPortRect();
    // The y axis is flipped in design units, before scaling. With a design height of 512, a scale
    // of 1.875 and a viewport at (0, 0), the point (192, 128) gives viewY 384 and the pixel (360,
    // 720).
    float viewY = v->getDesignResolutionSize().height - worldPoint.y;
    return Vec2(worldPoint.x * v->getScaleX() + port.origin.x, viewY * v->getScaleY() + port.origin.y);
}

void InputInjector::tapNode(const Node* node, int framesHeld) {
    if (!node) {
        log("testing: tapNode on a null node ignored");
        return;
    }
    // The content rectangle goes to world space first, so the position, scale and rotation of the
    // node and its parents count.
    Rect box = node->getNodeToWorldTransform().apply(
        Rect(0.f, 0.f, node->getContentSize().width, node->getContentSize().height));
    tap(framePixelFor(Vec2(box.getMidX(), box.getMidY())), framesHeld);
}

}  // namespace engine
