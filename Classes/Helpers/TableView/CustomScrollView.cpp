/*
 * Scrolls a container node under a clipping window by moving its position, with offsets at or
 * below zero once the content is larger than the view. Touches are collected in a small list: one
 * finger drags through setContentOffset, two fingers go to setZoomScale. Releasing a moved drag
 * schedules a per-frame coasting step, which ends by calling relocateContainer to spring back into
 * range. Drags and coasting are clamped to the insets, so updateInset has to run (setContentSize
 * does it) after the view or content size changes. Drawing queues one command before the children
 * and one after them to set and restore the scissor.
 */
#include "Helpers/TableView/CustomScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Device.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Touch;
using engine::Vec2;

namespace {

/// A move event shorter than this (in inches) does not start a drag: 7/160 inch.
constexpr float kMoveThresholdInches = 0.04375f;
/// Share of the finger's movement that reaches content dragged past an edge.
constexpr float kRubberBandFactor = 0.4f;
/// How far past either end a drag or a fling may carry the content, in views.
constexpr float kInsetViewFraction = 0.9f;
/// Past this fraction of the view beyond an end, coasting brakes hard.
constexpr float kBrakeViewFraction = 0.15f;
// Both factors multiply the step once per frame, so coasting depends on the frame rate. A step of
// 10 points falls to 1 or less after 3 frames at 0.38 (3.8, 1.44, 0.55) and after about 45 frames
// at 0.95.
constexpr float kHardDamping = 0.38f;
constexpr float kGlideDamping = 0.95f;
/// Coasting stops once both components of the per-frame step are at most this (points).
constexpr float kStopStep = 1.0f;
/// Length of the animated scrolls and zooms, in seconds.
constexpr float kAnimationSeconds = 0.4f;
constexpr float kDefaultViewSide = 200.f;
// This only reserves memory and is no limit; onTouchBegan stops accepting once three touches are
// tracked.
constexpr size_t kReservedTouches = 15;

}  // namespace

CustomScrollView* CustomScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new CustomScrollView();
    if (view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

CustomScrollView* CustomScrollView::create() {
    auto* view = new CustomScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

// The view holds no reference of its own to the container, which lives through the child list. The
// base destructor releases that list after this body, so the container can still be used here.
CustomScrollView::~CustomScrollView() {
    // A spring-back still running on the container would call back into this view.
    if (_container) _container->stopAllActions();
    // The listener's callbacks capture this view, so it has to leave the dispatcher first. The
    // release balances the retain in setTouchEnabled.
    if (_touchListener) {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

void CustomScrollView::setContentSize(const Size& size) {
    // Until initWithViewSize has set the container, a call here changes nothing.
    if (!_container) return;
    _container->setContentSize(size);
    updateInset();
}

const Size& CustomScrollView::getContentSize() const {
    if (_container) return _container->getContentSize();
    return Node::getContentSize();
}

void CustomScrollView::addChild(Node* child, int localZOrder, int tag) {
    // Comparing with the container keeps it from being added to itself. A null child, or a call
    // made before there is a container, goes to the base class.
    if (child && child != _container && _container) {
        _container->addChild(child, localZOrder, tag);
        return;
    }
    Layer::addChild(child, localZOrder, tag);
}

void CustomScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child && child != _container && _container) {
        _container->addChild(child, localZOrder, name);
        return;
    }
    Layer::addChild(child, localZOrder, name);
}

void CustomScrollView::visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
                             uint32_t parentFlags) {
    if (!isVisible() || !renderer) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The scissor is not touched here: the command is queued and changes it when the renderer runs
    // it, so it must be queued before the children's commands and its counterpart after them.
    beforeDraw(renderer);
    // The only child is the container; the order of children is kept as it is.
    size_t i = 0;
    // Children with a negative z order are visited before the view's own draw, the others after
    // it. The index carries over from one loop to the next.
    for (; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(renderer, _modelViewTransform, flags);
    }
    afterDraw(renderer);
}

bool CustomScrollView::init() { return initWithViewSize(Size(kDefaultViewSide, kDefaultViewSide), nullptr); }

bool CustomScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    _container = container;
    if (!_container) {
        _container = Layer::create();
        if (!_container) return false;
        // The offset arithmetic takes the container's position as its lower-left corner, which
        // holds only with a zero anchor that is not ignored.
        _container->setIgnoreAnchorPointForPosition(false);
        _container->setAnchorPoint(Vec2::ZERO);
    }
    setViewSize(viewSize);
    setTouchEnabled(true);
    _activeTouches.reserve(kReservedTouches);
    _delegate = nullptr;
    _clippingToBounds = true;
    _direction = DirectionBoth;
    _container->setPosition(Vec2::ZERO);
    _pinchStartDistance = 0.f;
    Layer::addChild(_container, _container->getLocalZOrder(), _container->getTag());
    // With both limits at 1, setZoomScale turns any requested scale into 1.
    _minZoomScale = 1.f;
    _maxZoomScale = 1.f;
    return true;
}

// --- touches ---------------------------------------------------------------------------

bool CustomScrollView::onTouchBegan(Touch* touch, engine::Event* /*event*/) {
    if (!isVisible() || !hasVisibleParents()) return false;
    // Once a drag has passed the threshold, further fingers are refused, so a pinch has to begin
    // before the first finger has moved the content. A third finger is still tracked, but while
    // three are down onTouchMoved does nothing.
    if (_activeTouches.size() > 2 || _touchMoved || !getViewRect().containsPoint(touch->getLocation())) return false;
    if (std::find(_activeTouches.begin(), _activeTouches.end(), touch) == _activeTouches.end()) {
        _activeTouches.push_back(touch);
    }
    // The first finger takes over from any coasting: the step is zeroed, and deaccelerateScrolling
    // unschedules itself when it sees the drag flag. A pinch distance of zero tells setZoomScale
    // to use the centre of the view.
    if (_activeTouches.size() == 1) {
        _lastTouchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollStep = Vec2::ZERO;
        _pinchStartDistance = 0.f;
    } else if (_activeTouches.size() == 2) {
        Vec2 a = convertTouchToNodeSpace(_activeTouches[0]);
        Vec2 b = convertTouchToNodeSpace(_activeTouches[1]);
        _lastTouchPoint = (a + b) * 0.5f;
        // Measured in the container's space, as in onTouchMoved, so that the two distances can be
        // divided.
        _pinchStartDistance = _container->convertTouchToNodeSpace(_activeTouches[0])
                                  .distance(_container->convertTouchToNodeSpace(_activeTouches[1]));
        // Stays false when one of the two fingers lifts, so the remaining finger does not scroll
        // until all touches have gone and a new one starts.
        _dragging = false;
    }
    return true;
}

void CustomScrollView::onTouchMoved(Touch* touch, engine::Event* /*event*/) {
    if (!isVisible()) return;
    if (std::find(_activeTouches.begin(), _activeTouches.end(), touch) == _activeTouches.end()) return;

    if (_activeTouches.size() == 1 && _dragging) {
        // The frame is taken in the parent's space and compared with a world point,
        //    which is the same space for a view placed directly in a screen layer.
        Rect frame(getPositionX(), getPositionY(), _viewSize.width, _viewSize.height);
        Vec2 newPoint = convertTouchToNodeSpace(_activeTouches[0]);
        Vec2 move = newPoint - _lastTouchPoint;
        // Updated before the early returns below, so movement made outside the frame is dropped
        // and does not arrive as a jump when the finger comes back.
        _lastTouchPoint = newPoint;

        // Along a single axis the distance keeps its sign, hence the absolute value in the test.
        // At 160 DPI and a view scale of 1 the threshold is 7 points: a move of 5 is ignored, one
        // of 8 starts the drag.
        float distance = 0.f;
        switch (_direction) {
            case DirectionVertical: distance = move.y; break;
            case DirectionHorizontal: distance = move.x; break;
            case DirectionBoth: distance = move.length(); break;
        }
        // The threshold applies to each move event until one passes it; that one moves nothing.
        if (!_touchMoved && std::fabs(pointsToInches(distance)) < kMoveThresholdInches) return;
        if (!_touchMoved) move = Vec2::ZERO;
        _touchMoved = true;

        if (!frame.containsPoint(convertToWorldSpace(newPoint))) return;

        if (_direction == DirectionHorizontal) move.y = 0.f;
        if (_direction == DirectionVertical) move.x = 0.f;

        // Rubber band: content beyond an edge follows the finger at 0.4 of its movement.
        const Size& content = _container->getContentSize();
        const Vec2& position = _container->getPosition();
        bool beyondEdge = false;
        // The extent is the content's far edge in the view. With a view of 300 and content of
        // 1000, position -720 gives 280, which leaves a gap at the far end, and position 20 gives
        // 1020, a gap at the near end. Content smaller than the view counts as beyond an edge at
        // every position.
        if (_direction == DirectionHorizontal) {
            float extent = content.width + position.x;
            beyondEdge = _viewSize.width > extent || content.width < extent;
        } else {
            float extent = content.height + position.y;
            beyondEdge = _viewSize.height > extent || content.height < extent;
        }
        Vec2 applied = beyondEdge ? move * kRubberBandFactor : move;

        // Clamp into the insets; the step kept for coasting is the finger's movement less
        //    whatever the insets cut off.
        Vec2 unclamped = position + applied;
        Vec2 clamped = clampToInsets(unclamped);
        // When nothing is clamped, the step is the finger's full movement even under the rubber
        // band: a move of 10 points shifts the content by 4 but keeps a step of 10.
        _scrollStep = move - (clamped - unclamped);
        setContentOffset(clamped, false);
    } else if (_activeTouches.size() == 2 && !_dragging) {
        float distance = _container->convertTouchToNodeSpace(_activeTouches[0])
                             .distance(_container->convertTouchToNodeSpace(_activeTouches[1]));
        // With a start distance of 100 and a current one of 150 at scale 1, this asks for 1.5,
        // which setZoomScale brings back to 1.
        setZoomScale(getZoomScale() * distance / _pinchStartDistance);
    }
}

void CustomScrollView::onTouchEnded(Touch* touch, engine::Event* /*event*/) {
    auto it = std::find(_activeTouches.begin(), _activeTouches.end(), touch);
    if (it == _activeTouches.end()) return;
    // A hidden view still lets go of the touch (or it would refuse every later one), but
    // does not start coasting.
    if (isVisible() && _activeTouches.size() == 1 && _touchMoved) {
        // Only the last finger of a real drag gets here; a tap leaves _touchMoved false and
        // schedules nothing.
        schedule(schedule_selector(CustomScrollView::deaccelerateScrolling));
    }
    // Must follow the test above, because it clears _touchMoved. It also clears _dragging, without
    // which the coasting step would unschedule itself on its first frame.
    untrack(touch);
}

// A cancelled touch is let go without scheduling any coasting.
void CustomScrollView::onTouchCancelled(Touch* touch, engine::Event* /*event*/) { untrack(touch); }

bool CustomScrollView::untrack(Touch* touch) {
    auto it = std::find(_activeTouches.begin(), _activeTouches.end(), touch);
    if (it == _activeTouches.end()) return false;
    _activeTouches.erase(it);
    // The flags belong to the whole gesture, so they last until its final finger is gone.
    if (_activeTouches.empty()) {
        _dragging = false;
        _touchMoved = false;
    }
    return true;
}

void CustomScrollView::setDirection(Direction direction) { _direction = direction; }

// Receives the values of the tween started by setZoomScaleInDuration; each passes through the
// clamping in setZoomScale.
void CustomScrollView::updateTweenAction(float value, const std::string& /*key*/) { setZoomScale(value); }

// --- geometry --------------------------------------------------------------------------

void CustomScrollView::setViewSize(const Size& size) {
    _viewSize = size;
    // Names the Node version on purpose: this class's own setContentSize would resize the
    // container instead.
    Node::setContentSize(size);
}

void CustomScrollView::setContainer(Node* container) {
    if (!container) return;
    container->retain();  // it may be a current child, removed just below
    removeAllChildrenWithCleanup(true);
    _container = container;
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    Layer::addChild(_container, _container->getLocalZOrder(), _container->getTag());
    // By now the child list holds the container, so the temporary reference can go. Its position
    // is left as it was, and the insets still describe the previous container until setContentSize
    // or updateInset runs.
    container->release();
    setViewSize(_viewSize);
}

Vec2 CustomScrollView::getContentOffset() const { return _container->getPosition(); }

void CustomScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationSeconds);
        return;
    }
    _container->setPosition(offset);
    // Notified after the position is set, so the delegate reads the new offset.
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void CustomScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    auto* move = engine::MoveTo::create(seconds, offset);
    auto* done = engine::CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); });
    // The sequence calls stoppedAnimatedScroll once the move is over, which ends the per-frame
    // notifications scheduled below. The target is used as given, so a caller that needs it in
    // range must clamp it first.
    _container->runAction(engine::Sequence::create(move, done, nullptr));
    schedule(schedule_selector(CustomScrollView::performedAnimatedScroll));
}

Vec2 CustomScrollView::minContainerOffset() const {
    // With a view of 300 and content of 1000 at scale 1, the smallest offset is -700. Content of
    // 200 gives +100, which is above the maximum of 0; relocateContainer settles that case by its
    // order of clamping.
    const Size& content = _container->getContentSize();
    return Vec2(_viewSize.width - content.width * _container->getScaleX(),
                _viewSize.height - content.height * _container->getScaleY());
}

Vec2 CustomScrollView::maxContainerOffset() const { return Vec2::ZERO; }

void CustomScrollView::updateInset() {
    // For a view of 300 and content of 1000 the range [-700, 0] becomes [-970, 270].
    Vec2 widen(_viewSize.width * kInsetViewFraction, _viewSize.height * kInsetViewFraction);
    _maxInset = maxContainerOffset() + widen;
    _minInset = minContainerOffset() - widen;
}

Rect CustomScrollView::getViewRect() const {
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float sx = getScaleX();
    float sy = getScaleY();
    // Scales are multiplied up through the ancestors, because the rectangle has to be in world
    // points for touch tests and the scissor. Rotation is not taken into account.
    for (const Node* p = getParent(); p; p = p->getParent()) {
        sx *= p->getScaleX();
        sy *= p->getScaleY();
    }
    // Under a mirrored scale the origin is the right-hand edge. With width 300, scale -1 and
    // origin 300, the rectangle becomes 0 to 300 with a positive width.
    if (sx < 0.f) {
        origin.x += _viewSize.width * sx;
        sx = -sx;
    }
    if (sy < 0.f) {
        origin.y += _viewSize.height * sy;
        sy = -sy;
    }
    return Rect(origin.x, origin.y, _viewSize.width * sx, _viewSize.height * sy);
}

bool CustomScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    Vec2 offset = getContentOffset();
    float scale = getZoomScale();
    // This is the window in the container's own space: an offset of -100 with a view of 300 at
    // scale 1 covers 100 to 400. The node's bounding box is in its parent's space, so the node
    // must be a direct child of the container.
    Rect visible(-offset.x / scale, -offset.y / scale, _viewSize.width / scale, _viewSize.height / scale);
    return visible.intersectsRect(node->getBoundingBox());
}

void CustomScrollView::relocateContainer(bool animated) {
    Vec2 min = minContainerOffset();
    Vec2 max = maxContainerOffset();
    Vec2 old = _container->getPosition();
    Vec2 target = old;
    if (_direction == DirectionBoth || _direction == DirectionHorizontal) {
        // The order decides where content smaller than the view rests. Here the maximum is applied
        // last and wins, so x ends at 0 and the content sits at the left.
        target.x = std::max(target.x, min.x);
        target.x = std::min(target.x, max.x);
    }
    if (_direction == DirectionBoth || _direction == DirectionVertical) {
        // The minimum is applied last here: with a view 300 high and content of 200, y ends at 100
        // and the content sits at the top.
        target.y = std::min(target.y, max.y);
        target.y = std::max(target.y, min.y);
    }
    // Content already in range starts no animation and sends no notification.
    if (target == old) return;
    setContentOffset(target, animated);
}

Vec2 CustomScrollView::clampToInsets(const Vec2& position) const {
    Vec2 result = position;
    result.x = std::max(std::min(result.x, _maxInset.x), _minInset.x);
    result.y = std::max(std::min(result.y, _maxInset.y), _minInset.y);
    return result;
}

// --- zoom ------------------------------------------------------------------------------

float CustomScrollView::getZoomScale() const { return _container->getScaleX(); }

void CustomScrollView::setZoomScale(float scale) {
    if (_container->getScaleX() == scale) return;
    Vec2 center = _pinchStartDistance == 0.f
                      ? convertToWorldSpace(Vec2(_viewSize.width * 0.5f, _viewSize.height * 0.5f))
                      : _lastTouchPoint;
    // Records which point of the container lies under the centre. It has to be taken before the
    // scale changes; the shift below then moves that same point back under the centre.
    Vec2 anchor = _container->convertToNodeSpace(center);
    // A pinch that began with both fingers on one point asks for an infinite or undefined
    // scale; it ends at the range like any other request.
    float clamped = std::isnan(scale) ? _minZoomScale : std::max(_minZoomScale, std::min(scale, _maxZoomScale));
    _container->setScale(clamped);
    Vec2 shift = center - _container->convertToWorldSpace(anchor);
    // The delegate hears of the zoom before the offset is corrected; setContentOffset then reports
    // the corrected position as a scroll.
    if (_delegate) _delegate->scrollViewDidZoom(this);
    setContentOffset(_container->getPosition() + shift, false);
}

void CustomScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kAnimationSeconds);
    } else {
        setZoomScale(scale);
    }
}

void CustomScrollView::setZoomScaleInDuration(float scale, float seconds) {
    // A zero or negative duration applies the scale at once.
    if (seconds > 0.f) {
        if (_container->getScaleX() != scale) {
            // The action runs on the view, not the container, because the view is the tween
            // delegate that receives the values.
            runAction(engine::ActionTween::create(seconds, "zoomScale", getZoomScale(), scale));
        }
    } else {
        setZoomScale(scale);
    }
}

// --- switches --------------------------------------------------------------------------

void CustomScrollView::setTouchEnabled(bool enabled) {
    // An existing listener is removed first, so enabling twice does not leave two of them
    // delivering the same touches.
    if (_touchListener) {
        if (_eventDispatcher) _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
    if (!enabled) {
        // No end event will arrive for touches in progress once the listener is gone, so the
        // gesture is reset here. A leftover _touchMoved would make onTouchBegan refuse later
        // touches.
        _dragging = false;
        _touchMoved = false;
        _activeTouches.clear();
        return;
    }
    if (!_eventDispatcher) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    // Held by the view too: the dispatcher may drop its listeners before the view goes.
    listener->retain();
    _touchListener = listener;
}

bool CustomScrollView::hasVisibleParents() const {
    for (const Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    return true;
}

void CustomScrollView::pause(engine::Ref* /*sender*/) {
    _container->pause();
    // Reaches direct children only. The coasting step and the scroll notifications are scheduled
    // on the view itself, so this overload does not pause them.
    for (Node* child : _container->getChildren()) child->pause();
}

void CustomScrollView::resume(engine::Ref* /*sender*/) {
    for (Node* child : _container->getChildren()) child->resume();
    _container->resume();
}

// --- per-frame steps -------------------------------------------------------------------

void CustomScrollView::deaccelerateScrolling(float /*dt*/) {
    // A new finger on the view ends the coasting; the drag then sets positions itself.
    if (_dragging) {
        unschedule(schedule_selector(CustomScrollView::deaccelerateScrolling));
        return;
    }
    _container->setPosition(_container->getPosition() + _scrollStep);
    Vec2 position = _container->getPosition();
    Vec2 target = clampToInsets(position);

    const Size& content = _container->getContentSize();
    _scrollStep = _scrollStep - (target - position);
    if (_direction == DirectionVertical) {
        float extent = content.height + position.y;
        // With a view of 300 and content of 1000 the brake margin is 45 points: at position 50 the
        // extent is 1050, above 1045, so the step is multiplied by 0.38. At position 20 it is 1020
        // and 0.95 applies.
        bool farBeyond = _viewSize.height - kBrakeViewFraction * _viewSize.height > extent ||
                         content.height + kBrakeViewFraction * _viewSize.height < extent;
        _scrollStep *= farBeyond ? kHardDamping : kGlideDamping;
    } else if (_direction == DirectionHorizontal) {
        float extent = content.width + position.x;
        bool farBeyond = _viewSize.width - kBrakeViewFraction * _viewSize.width > extent ||
                         content.width + kBrakeViewFraction * _viewSize.width < extent;
        _scrollStep *= farBeyond ? kHardDamping : kGlideDamping;
    }
    // Replaces the raw position set above with the clamped one and sends the frame's single
    // notification.
    setContentOffset(target, false);

    bool slow = std::fabs(_scrollStep.x) <= kStopStep && std::fabs(_scrollStep.y) <= kStopStep;
    // Exact comparison works because clampToInsets returns the inset's own value when it cuts a
    // position off.
    bool atInset = target.x == _maxInset.x || target.x == _minInset.x || target.y == _maxInset.y ||
                   target.y == _minInset.y;
    if (slow || atInset) {
        unschedule(schedule_selector(CustomScrollView::deaccelerateScrolling));
        // Springs back if the content stopped beyond an end; within range this does nothing.
        relocateContainer(true);
    }
}

void CustomScrollView::performedAnimatedScroll(float /*dt*/) {
    // A drag reports its own moves through setContentOffset, so the per-frame reports stop.
    if (_dragging) {
        unschedule(schedule_selector(CustomScrollView::performedAnimatedScroll));
        return;
    }
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void CustomScrollView::stoppedAnimatedScroll(Node* /*node*/) {
    unschedule(schedule_selector(CustomScrollView::performedAnimatedScroll));
    // One last report, so the delegate also sees the final position.
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

// --- drawing ---------------------------------------------------------------------------

void CustomScrollView::beforeDraw(engine::Renderer* renderer) {
    _clipBeginCommand.init(_globalZOrder);
    // The command is a member because the renderer is given its address and runs it after this
    // call has returned.
    _clipBeginCommand.func = [this]() { onBeforeDraw(); };
    renderer->addCommand(&_clipBeginCommand);
}

void CustomScrollView::onBeforeDraw() {
    if (!_clippingToBounds) return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    // Reset on each draw, since onAfterDraw uses it to choose between restoring an outer scissor
    // and switching it off.
    _outerClipActive = false;
    Rect frame = getViewRect();
    if (view->isScissorEnabled()) {
        _outerClipActive = true;
        _outerClipRect = view->getScissorRect();
        // Inside another clipped view the two rectangles are intersected, so content cannot spill
        // out of the outer one: an outer range of 0 to 200 and a frame of 100 to 300 give x = 100
        // and width 100.
        if (frame.intersectsRect(_outerClipRect)) {
            float x = std::max(frame.getMinX(), _outerClipRect.getMinX());
            float y = std::max(frame.getMinY(), _outerClipRect.getMinY());
            float xx = std::min(frame.getMaxX(), _outerClipRect.getMaxX());
            float yy = std::min(frame.getMaxY(), _outerClipRect.getMaxY());
            view->setScissorInPoints(x, y, xx - x, yy - y);
        }
    } else {
        view->enableScissor();
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void CustomScrollView::afterDraw(engine::Renderer* renderer) {
    _clipEndCommand.init(_globalZOrder);
    _clipEndCommand.func = [this]() { onAfterDraw(); };
    renderer->addCommand(&_clipEndCommand);
}

void CustomScrollView::onAfterDraw() {
    if (!_clippingToBounds) return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    // Gives the enclosing view its own rectangle back, as its remaining children are still to be
    // drawn under it.
    if (_outerClipActive) {
        view->setScissorInPoints(_outerClipRect.origin.x, _outerClipRect.origin.y, _outerClipRect.size.width,
                                 _outerClipRect.size.height);
    } else {
        view->disableScissor();
    }
}

float CustomScrollView::pointsToInches(float points) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    // Averages the two axis scales, or uses 1 when there is no GL view. At scale 2 and 320 DPI, 10
    // points are 20 / 320 = 0.0625 inch.
    float scale = view ? (view->getScaleX() + view->getScaleY()) / 2.f : 1.f;
    return points * scale / static_cast<float>(engine::Device::getDPI());
}
