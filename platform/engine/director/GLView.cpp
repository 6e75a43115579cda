/*
 * Maps between frame pixels and design points, and turns the host's raw touches and keys into
 * events for the director's dispatcher. Frame size and design size both feed
 * updateDesignResolutionSize, which derives the scales and the viewport that the conversions read.
 * Touches are tracked by host id in _touches, which owns one reference to each. Whether a touch is
 * delivered is decided when it begins, and its later moves and end follow that decision unless
 * cancelActiveTouches withdraws it.
 */
#include "engine/director/GLView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"

namespace engine {

namespace {

// Process-wide, and read only when create makes a view; changing it does not resize existing
// views.
Size g_defaultFrameSize(720.f, 960.f);
GLContextAttrs g_contextAttrs;

// Rounds a derived design length up, ignoring float noise just above a whole number.
float roundUpLength(float value) { return std::ceil(value - 1e-3f); }

bool isFinitePoint(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

}  // namespace

// The returned view is autoreleased, so it must be retained to outlive the next pool drain, as
// Director::setOpenGLView does. A failed view was never given to the pool and is deleted directly.
GLView* GLView::create(const std::string& viewName) {
    GLView* view = new GLView();
    if (view->initWithFrame(viewName, g_defaultFrameSize)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// Only the size of `rect` is used, not its origin. A size of 480 x 320 with zoom 2 gives a 960 x
// 640 frame; a zoom that is zero, negative or NaN counts as 1.
GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor) {
    if (!(frameZoomFactor > 0.f)) frameZoomFactor = 1.f;
    GLView* view = new GLView();
    if (view->initWithFrame(viewName, Size(rect.size.width * frameZoomFactor, rect.size.height * frameZoomFactor))) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

GLView::~GLView() {
    for (auto& entry : _touches) entry.second.touch->release();
    _touches.clear();
}

void GLView::setDefaultFrameSize(const Size& size) {
    if (size.width > 0.f && size.height > 0.f) g_defaultFrameSize = size;
}

Size GLView::getDefaultFrameSize() { return g_defaultFrameSize; }

void GLView::setGLContextAttrs(GLContextAttrs& attrs) { g_contextAttrs = attrs; }

GLContextAttrs GLView::getGLContextAttrs() { return g_contextAttrs; }

bool GLView::initWithFrame(const std::string& viewName, const Size& frameSize) {
    if (!(frameSize.width > 0.f) || !(frameSize.height > 0.f)) {
        log("glview: frame size %.0f x %.0f refused", static_cast<double>(frameSize.width),
            static_cast<double>(frameSize.height));
        return false;
    }
    _viewName = viewName;
    setFrameSize(frameSize.width, frameSize.height);
    return true;
}

void GLView::setFrameSize(float width, float height) {
    if (!(width > 0.f) || !(height > 0.f) || !std::isfinite(width) || !std::isfinite(height)) {
        log("glview: frame size %f x %f refused", static_cast<double>(width), static_cast<double>(height));
        return;
    }
    _frameSize = Size(width, height);
    // Until a policy is chosen, design points equal frame pixels and the design size follows each
    // resize.
    if (_resolutionPolicy == ResolutionPolicy::UNKNOWN) {
        _requestedDesignSize = _designResolutionSize = _frameSize;
        _viewPortRect = Rect(0.f, 0.f, width, height);
        _scaleX = _scaleY = 1.f;
    } else {
        updateDesignResolutionSize();
    }
}

// Keeps the requested size apart from the resulting one, so that later frame resizes can apply the
// policy again. A refused call leaves the earlier resolution in force.
void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0.f) || !(height > 0.f) || policy == ResolutionPolicy::UNKNOWN) {
        log("glview: design resolution %f x %f refused", static_cast<double>(width), static_cast<double>(height));
        return;
    }
    _requestedDesignSize = Size(width, height);
    _resolutionPolicy = policy;
    updateDesignResolutionSize();
}

// Example for a 480 x 320 design in a 960 x 720 frame, where the raw scales are 2 and 2.25.
// NO_BORDER takes 2.25: the view is 1080 x 720 and 60 pixels are cut off left and right. SHOW_ALL
// takes 2: the view is 960 x 640 with bars of 40 pixels above and below.
void GLView::updateDesignResolutionSize() {
    // Starts from the request, not from the last result, so repeated resizes do not build up
    // rounding.
    Size design = _requestedDesignSize;
    _scaleX = _frameSize.width / design.width;
    _scaleY = _frameSize.height / design.height;
    switch (_resolutionPolicy) {
        case ResolutionPolicy::NO_BORDER:
            _scaleX = _scaleY = std::max(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(_scaleX, _scaleY);
            break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            // In the example, 960 / 2.25 = 426.67 becomes 427, so the design covers the whole
            // frame width; the viewport is then a fraction of a pixel wider than the frame.
            design.width = roundUpLength(_frameSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            design.height = roundUpLength(_frameSize.height / _scaleY);
            break;
        // Keeps the two scales independent: the design fills the frame exactly and stretches if
        // the proportions differ.
        default:
            break;
    }
    _designResolutionSize = design;
    float viewW = design.width * _scaleX;
    float viewH = design.height * _scaleY;
    // Centres the view. The origin is negative when the view is larger than the frame, as with
    // NO_BORDER.
    _viewPortRect = Rect((_frameSize.width - viewW) / 2.f, (_frameSize.height - viewH) / 2.f, viewW, viewH);
}

// Only NO_BORDER hides part of the design. In the example above, 960 / 2.25 by 720 / 2.25 leaves
// about 426.67 x 320 points visible, starting at x = 26.67.
Size GLView::getVisibleSize() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        Size visible = getVisibleSize();
        return Vec2((_designResolutionSize.width - visible.width) / 2.f,
                    (_designResolutionSize.height - visible.height) / 2.f);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const { return Rect(getVisibleOrigin(), getVisibleSize()); }

void GLView::setScissorInPoints(float x, float y, float w, float h) { _scissorRect = Rect(x, y, w, h); }

// With scale 2 and a viewport origin of (0, 40), the point rect (10, 20, 100, 50) becomes (20, 80,
// 200, 100) in pixels.
Rect GLView::getScissorRectInPixels() const {
    return Rect(_scissorRect.origin.x * _scaleX + _viewPortRect.origin.x,
                _scissorRect.origin.y * _scaleY + _viewPortRect.origin.y, _scissorRect.size.width * _scaleX,
                _scissorRect.size.height * _scaleY);
}

// Undoes the viewport offset and the scale, keeping y down. With scale 2 and origin (0, 40), pixel
// (500, 240) gives (250, 100). Nothing is clamped: a touch in the bar at pixel y 0 gives y = -20.
Vec2 GLView::framePixelToViewPoint(float x, float y) const {
    return Vec2((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
}

// Flips the result to y up: with a design height of 320, the 100 above becomes 220.
Vec2 GLView::framePixelToPoint(float x, float y) const {
    Vec2 view = framePixelToViewPoint(x, y);
    return Vec2(view.x, _designResolutionSize.height - view.y);
}

// --- input ---------------------------------------------------------------------------

void GLView::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) return;
    EventDispatcher* events = dispatcher();
    // Total time advances only with the director's frames, so the pause that ends an ignored run
    // is measured in frame time.
    const double now = Director::getInstance()->getTotalTime();
    // One decision covers the whole batch.
    bool deliver = events->isEnabled() && events->isInputEnabled();
    // The run of taps that met a scene change goes on being ignored until the player pauses.
    if (deliver && _lastIgnoredTouchTime >= 0.0 && now - _lastIgnoredTouchTime < TOUCH_RUN_GAP_SECONDS - 1e-6) {
        deliver = false;
    }
    // Each ignored batch restarts the wait, so steady tapping stays ignored. The small tolerance
    // above lets a tap exactly one gap later through despite rounding in the summed time.
    if (!deliver) _lastIgnoredTouchTime = now;
    std::vector<Touch*> began;
    for (int i = 0; i < num; ++i) {
        if (!isFinitePoint(xs[i], ys[i])) {
            log("glview: touch %ld with a non-finite position ignored", static_cast<long>(ids[i]));
            continue;
        }
        // Overwriting the entry would lose the only reference to the first touch.
        if (_touches.count(ids[i])) {
            log("glview: touch %ld began twice; ignored", static_cast<long>(ids[i]));
            continue;
        }
        // Undelivered touches count towards the limit too.
        if (_touches.size() >= static_cast<size_t>(EventTouch::MAX_TOUCHES)) {
            log("glview: more than %d touches down; touch %ld ignored", EventTouch::MAX_TOUCHES,
                static_cast<long>(ids[i]));
            continue;
        }
        auto* touch = new Touch();
        touch->setTouchInfo(static_cast<int>(ids[i]), framePixelToPoint(xs[i], ys[i]),
                            framePixelToViewPoint(xs[i], ys[i]));
        // The map takes over the reference from `new`. Ignored touches are stored as well, so that
        // their later moves and end are recognised and kept silent.
        _touches[ids[i]] = ActiveTouch{touch, deliver};
        if (deliver) began.push_back(touch);
    }
    if (began.empty()) return;
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::BEGAN);
    event.setTouches(began);
    events->dispatchEvent(&event);
}

void GLView::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    if (num <= 0 || !ids || !xs || !ys) return;
    std::vector<Touch*> moved;
    for (int i = 0; i < num; ++i) {
        auto it = _touches.find(ids[i]);
        // Unknown ids are skipped, such as touches refused at their begin.
        if (it == _touches.end() || !isFinitePoint(xs[i], ys[i])) continue;
        it->second.touch->moveTo(framePixelToPoint(xs[i], ys[i]), framePixelToViewPoint(xs[i], ys[i]));
        if (it->second.delivered) moved.push_back(it->second.touch);
    }
    if (moved.empty()) return;
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::MOVED);
    event.setTouches(moved);
    dispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    finishTouches(num, ids, xs, ys, false);
}

void GLView::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    finishTouches(num, ids, xs, ys, true);
}

// Shared by end and cancel, which differ only in the event code. A non-finite position still
// finishes the touch, at its last known place, so its id is freed.
void GLView::finishTouches(int num, const intptr_t ids[], const float xs[], const float ys[], bool cancelled) {
    if (num <= 0 || !ids || !xs || !ys) return;
    std::vector<Touch*> finished;  // delivered ones
    std::vector<Touch*> toRelease;
    for (int i = 0; i < num; ++i) {
        auto it = _touches.find(ids[i]);
        if (it == _touches.end()) continue;
        Touch* touch = it->second.touch;
        if (isFinitePoint(xs[i], ys[i])) {
            touch->moveTo(framePixelToPoint(xs[i], ys[i]), framePixelToViewPoint(xs[i], ys[i]));
        }
        if (it->second.delivered) finished.push_back(touch);
        toRelease.push_back(touch);
        // Erased before the dispatch, so a handler that leads to cancelActiveTouches cannot send
        // this touch a second final event. `toRelease` carries the map's reference until the
        // handlers are done.
        _touches.erase(it);
    }
    if (!finished.empty()) {
        EventTouch event;
        event.setEventCode(cancelled ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED);
        event.setTouches(finished);
        dispatcher()->dispatchEvent(&event);
    }
    for (Touch* touch : toRelease) touch->release();
}

// The entries stay in _touches until the host ends them, but are marked undelivered, so the rest
// of each gesture is silent.
void GLView::cancelActiveTouches() {
    std::vector<Touch*> cancelled;
    for (auto& entry : _touches) {
        if (!entry.second.delivered) continue;
        // Cleared before the dispatch, so a nested call does not cancel the same touch twice.
        entry.second.delivered = false;
        cancelled.push_back(entry.second.touch);
    }
    if (cancelled.empty()) return;
    // Held until the dispatch returns: a handler may end the touch through the host meanwhile.
    for (Touch* touch : cancelled) touch->retain();
    EventTouch event;
    event.setEventCode(EventTouch::EventCode::CANCELLED);
    event.setTouches(cancelled);
    dispatcher()->dispatchEvent(&event);
    for (Touch* touch : cancelled) touch->release();
}

// Keys are neither filtered nor remembered here; whether input is enabled is not checked on this
// path.
void GLView::handleKeyEvent(EventKeyboard::KeyCode keyCode, bool pressed) {
    EventKeyboard event(keyCode, pressed);
    dispatcher()->dispatchEvent(&event);
}

}  // namespace engine
