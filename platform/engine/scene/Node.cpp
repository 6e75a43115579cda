/*
 * Implements the scene tree: transforms, cascading colour and opacity, ordered children, life
 * cycle, drawing, actions and timers. A parent holds one reference on each child, and the child
 * points back with a plain pointer. Transform setters mark the node dirty, and visit later
 * combines the matrices from parent to child and passes the change flags down. Adding, removing,
 * entering and exiting keep _running in step with the tree, and through pause and resume the
 * scheduler, action runner and event dispatcher follow it.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventNodeGraph.h"
#include "engine/events/Touch.h"
#include "engine/render/GLProgramState.h"
#include "engine/scene/ActionRunner.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/ScenePhysics.h"

namespace engine {

namespace {

// One counter serves all nodes, so a larger number means a later arrival in any parent.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// Lower local z comes first and equal z goes by arrival. Arrival numbers do not repeat, so
// siblings never tie.
bool drawsBefore(const Node* a, const Node* b) {
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}

// Multiplies two channels as fractions of 255, with 127 added to round to nearest: 200 with 128
// gives (25600 + 127) / 255 = 100. A factor of 255 returns the value unchanged.
uint8_t scaleChannel(uint8_t value, uint8_t factor) {
    return static_cast<uint8_t>((static_cast<unsigned>(value) * factor + 127u) / 255u);
}

// The scene graph as the event dispatcher sees it.
class NodeGraphForEvents : public EventNodeGraph {
public:
    bool isRunning(const Node* node) const override { return node->isRunning(); }
    void retain(Node* node) const override { node->retain(); }
    void release(Node* node) const override { node->release(); }
    Node* getParent(const Node* node) const override { return node->getParent(); }
    const std::vector<Node*>& getChildren(const Node* node) const override { return node->getChildren(); }
    int getLocalZOrder(const Node* node) const override { return node->getLocalZOrder(); }
    float getGlobalZOrder(const Node* node) const override { return node->getGlobalZOrder(); }
};

// Registers the scene graph with the event dispatchers once, before the first node is made.
void registerWithEvents() {
    // Local statics are initialised once and in this order, so the graph exists before its address
    // is handed over.
    static const NodeGraphForEvents graph;
    static const bool registered = (EventDispatcher::setNodeGraph(&graph), true);
    (void)registered;
}

}  // namespace

Node* Node::create() {
    Node* node = new Node();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Node::Node() : _transformStamp(++s_transformClock) {
    registerWithEvents();
    // The services are fetched once and do not follow a later change of context; setScheduler,
    // setActionManager and setEventDispatcher replace them one by one.
    if (SceneContext* context = SceneContext::current()) {
        _scheduler = context->getScheduler();
        _actionManager = context->getActionRunner();
        _eventDispatcher = context->getEventDispatcher();
    } else {
        log("node: made before the director; make the director first (Director::getInstance())");
        assert(!"a node is made before the director");
    }
    _orderOfArrival = nextOrderOfArrival();
}

Node::~Node() {
    // A child that is also held elsewhere outlives this node, so its parent pointer is cleared
    // before the release. The swap empties the list first, so code run by a child's destructor
    // does not find released siblings in it.
    for (Node* child : _children) child->_parent = nullptr;
    std::vector<Node*> children;
    children.swap(_children);
    for (Node* child : children) child->release();

    // Scheduled callbacks hold this pointer without a reference, so they must be gone before the
    // memory is. The null tests cover a node made without a context.
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (_physicsBody) {
        ScenePhysics::installed()->bodyChanged(this, _physicsBody, nullptr);
        _physicsBody = nullptr;
    }
    safeRelease(_glProgramState);
    safeRelease(_userObject);
}

bool Node::init() { return true; }

// --- transform -----------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (_position == position) return;
    _position = position;
    setTransformDirty();
    // Position and rotation changes are reported to physics; the scale, skew and anchor setters
    // only mark the transform.
    if (_physicsBody) ScenePhysics::installed()->nodeTransformChanged(this);
}

void Node::setNormalizedPosition(const Vec2& fraction) {
    if (!_parent) {
        log("node: setNormalizedPosition needs a parent (%s)", getDescription().c_str());
        return;
    }
    // Converted to points once, from the parent's size at this moment: (0.5, 0.25) in a 400 × 200
    // parent becomes (200, 50). setContentSize on the parent does not repeat the conversion.
    const Size& size = _parent->getContentSize();
    setPosition(Vec2(fraction.x * size.width, fraction.y * size.height));
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (_anchorPoint == anchor) return;
    _anchorPoint = anchor;
    // This product of anchor and size is stored, so setContentSize has to recompute it as well.
    // Size 100 × 40 with anchor (0.5, 0.5) gives (50, 20).
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    setTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    setTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (_contentSize == size) return;
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    _contentSizeDirty = true;
    setTransformDirty();
}

void Node::setScale(float scale) {
    _scaleX = _scaleY = scale;
    setTransformDirty();
}

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    setTransformDirty();
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
    setTransformDirty();
}

void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
    setTransformDirty();
}

// Answers the x scale alone: after setScale(2, 3) it returns 2.
float Node::getScale() const { return _scaleX; }

void Node::setRotation(float degrees) {
    if (_rotation == degrees) return;
    _rotation = degrees;
    setTransformDirty();
    if (_physicsBody) ScenePhysics::installed()->nodeTransformChanged(this);
}

void Node::setSkewX(float degrees) {
    _skewX = degrees;
    setTransformDirty();
}

void Node::setSkewY(float degrees) {
    _skewY = degrees;
    setTransformDirty();
}

// --- display -------------------------------------------------------------------------

void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // visit skips a hidden subtree, which may therefore have missed changes above it. The mark
    // makes the next visit pass FLAGS_TRANSFORM_DIRTY down to all of it.
    if (visible) setTransformDirty();
}

void Node::setOpacity(uint8_t opacity) {
    // The real opacity is the caller's value; the displayed one also includes the parent's when
    // the parent cascades. A real 128 under a displayed 128 shows as 64.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = scaleChannel(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        updateCascadeOpacity();
    } else {
        // Children go back to their own opacity.
        for (Node* child : _children) child->updateDisplayedOpacity(255);
    }
}

// Restarts the cascade at this node, with the parent's displayed opacity as the factor, or the
// neutral 255 when there is no cascading parent. addChildHelper calls it so that a new child takes
// on its parent's fade at once.
void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = scaleChannel(_realColor.r, parentColor.r);
    _displayedColor.g = scaleChannel(_realColor.g, parentColor.g);
    _displayedColor.b = scaleChannel(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    if (enabled) {
        updateCascadeColor();
    } else {
        // White is the neutral factor, so the children return to their own colours.
        for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    }
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

// --- identity and order --------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    if (_localZOrder == z) return;
    // With a parent, the node must also move within the parent's sorted list; writing the field
    // alone would leave that list out of order.
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
    }
}

void Node::setGlobalZOrder(float z) {
    if (_globalZOrder == z) return;
    _globalZOrder = z;
    markDrawOrderChanged();
}

void Node::setUserObject(Ref* object) {
    // Retained before the old object is released, so setting the same object again cannot destroy
    // it in between.
    safeRetain(object);
    safeRelease(_userObject);
    _userObject = object;
}

// --- tree ----------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Tested here as well as in addChildHelper, because the child's getters are called before the
    // helper is reached.
    if (!child) {
        log("node: addChild with a null child ignored");
        return;
    }
    addChild(child, child->getLocalZOrder(), child->getName());
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("node: addChild with a null child ignored");
        return;
    }
    addChild(child, localZOrder, child->getName());
}

// Adding by tag leaves the child's name alone, and adding by name leaves its tag alone; the last
// argument selects which one is written.
void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (!child) {
        log("node: addChild with a null child ignored");
        return;
    }
    // A node has one parent at a time and must be removed from it before it can be added
    // elsewhere. A refused child is left unchanged.
    if (child->_parent || child == this) {
        log("node: %s already has a parent; not added again", child->getDescription().c_str());
        return;
    }
    insertChild(child, localZOrder);
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    // Parent, opacity and colour are settled before onEnter, so the child's own code sees its
    // final state.
    child->setParent(this);
    child->updateCascadeOpacity();
    child->updateCascadeColor();
    // Under a parent that is not running, the child enters later from the parent's onEnter. If it
    // is added during a transition, the second call comes from the parent's
    // onEnterTransitionDidFinish.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    // This is the parent's reference; detachChild, removeAllChildrenWithCleanup or the destructor
    // gives it back.
    child->retain();
    child->_localZOrder = z;
    child->_orderOfArrival = nextOrderOfArrival();
    child->setTransformDirty();
    // Children stay sorted; the newest arrival goes after every sibling of the same z.
    auto pos = std::upper_bound(_children.begin(), _children.end(), child, drawsBefore);
    // With siblings at z 0, 0 and 5, a new child at z 0 goes in at index 2.
    _children.insert(pos, child);
    markDrawOrderChanged();
}

Node* Node::getChildByTag(int tag) const {
    // INVALID_TAG is what untagged nodes carry, so searching for it would match an unrelated
    // child. Only direct children are searched, and the first in draw order wins when several
    // share a tag.
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : _children) {
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : _children) {
        if (child->getName() == name) return child;
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const { return _children; }

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    // Goes through the virtual removeChild, so an override such as Menu's takes part. If the
    // parent held the last reference, this node is gone when the call returns.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // The list is taken out whole before any callback runs. A child that removes itself from a
    // callback finds nothing to remove, and a child added meanwhile goes into the new list and
    // stays.
    children.swap(_children);
    markDrawOrderChanged();
    for (Node* child : children) {
        if (_running && child->isRunning()) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
        child->release();
    }
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Out of the list first, so that a callback below removing it again does nothing.
    _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
    markDrawOrderChanged();
    // The exit calls run while the parent pointer is still set, and the parent's reference goes
    // last, so the child stays alive through them.
    if (_running && child->isRunning()) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and timers, paused by onExit, and they go on
    // when it enters a running tree again.
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    child->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Taken out and put back without release, retain, exit or enter calls. The new arrival number
    // places the child after siblings of the same z, even when its z does not change.
    _children.erase(it);
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival();
    auto pos = std::upper_bound(_children.begin(), _children.end(), child, drawsBefore);
    _children.insert(pos, child);
    markDrawOrderChanged();
}

void Node::sortAllChildren() {
    // insertChild and reorderChild already put children in their places, so a sort happens only
    // when this flag has been set.
    if (!_reorderChildDirty) return;
    std::stable_sort(_children.begin(), _children.end(), drawsBefore);
    _reorderChildDirty = false;
}

// Climbs to the topmost node and returns null when that is not a Scene, as in a subtree not yet
// attached to one.
Scene* Node::getScene() const {
    const Node* root = this;
    while (root->_parent) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

std::vector<Node*> Node::retainedChildren() const {
    // Loops that call into children work on this copy, because a callback may add or remove
    // children and so invalidate iterators of the live list. The references keep removed children
    // valid until releaseAll, which callers must call. A copied child may have left meanwhile,
    // hence the _parent tests in those loops.
    std::vector<Node*> copy = _children;
    for (Node* child : copy) child->retain();
    return copy;
}

void Node::releaseAll(std::vector<Node*>& nodes) {
    for (Node* node : nodes) node->release();
    nodes.clear();
}

// --- life cycle ----------------------------------------------------------------------

void Node::onEnter() {
    _isTransitionFinished = false;
    // Running before the children enter, so that a child added by a sibling's onEnter
    // enters through addChild and is not missed.
    _running = true;
    std::vector<Node*> children = retainedChildren();
    for (Node* child : children) {
        // Since the copy was made, a child may have been removed, or have entered already through
        // addChild; neither may enter here.
        if (child->_parent == this && !child->isRunning()) child->onEnter();
    }
    releaseAll(children);
    // Actions and timers started before the node was running were created paused; this sets them
    // going.
    resume();
    if (_physicsBody) ScenePhysics::installed()->nodeDidEnter(this);
}

void Node::onEnterTransitionDidFinish() {
    _isTransitionFinished = true;
    std::vector<Node*> children = retainedChildren();
    for (Node* child : children) {
        if (child->_parent == this) child->onEnterTransitionDidFinish();
    }
    releaseAll(children);
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = retainedChildren();
    for (Node* child : children) {
        if (child->_parent == this) child->onExitTransitionDidStart();
    }
    releaseAll(children);
}

void Node::onExit() {
    if (_physicsBody) ScenePhysics::installed()->nodeWillExit(this);
    pause();
    // Cleared before the children exit, so a child added by one of their callbacks is not entered
    // into a tree that is leaving.
    _running = false;
    std::vector<Node*> children = retainedChildren();
    for (Node* child : children) {
        if (child->_parent == this && child->isRunning()) child->onExit();
    }
    releaseAll(children);
}

void Node::cleanup() {
    // Stops actions and timers for this node and its subtree, so a node added again has to start
    // them anew. Event listeners are not touched here; the destructor removes them.
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> children = retainedChildren();
    for (Node* child : children) {
        if (child->_parent == this) child->cleanup();
    }
    releaseAll(children);
}

// --- drawing -------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // A hidden node hides its whole subtree, and its change marks wait until it is visited again.
    if (!_visible) return;
    uint32_t flags = processParentFlags(parentTransform, parentFlags);
    sortAllChildren();
    // Index loops over the live list: a draw that changes the tree cannot invalidate them.
    size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children[i];
        // Children with negative z are drawn before the node and so behind it, the rest after it.
        // With z −1, 0 and 3, one child is drawn, then the node, then the other two.
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(renderer, _modelViewTransform, flags);
    }
}

void Node::draw(Renderer*, const AffineTransform&, uint32_t) {}

uint32_t Node::processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    // Kept apart from _transformDirty, which any coordinate conversion clears when it rebuilds the
    // cached matrix. This mark lasts until the visit, so the drawing code still learns of the
    // change.
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    // Recomputed on each visit whatever the flags say, because the parent's matrix may have
    // changed.
    _modelViewTransform = parentTransform.concat(getNodeToParentTransform());
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::setGLProgramState(GLProgramState* state) {
    if (state == _glProgramState) return;
    safeRetain(state);
    safeRelease(_glProgramState);
    _glProgramState = state;
}

// --- geometry ------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    // The matrix is cached and rebuilt on demand, so several setter calls in a row cost one
    // rebuild.
    if (!_transformDirty) return _transform;
    // position ∘ rotation (clockwise) ∘ scale ∘ skew ∘ (−anchor)
    float x = _position.x;
    float y = _position.y;
    // Adding the anchor offset here makes up for the −anchor step at the end. For position (10,
    // 10), size 100 × 100 and anchor (0.5, 0.5), local (0, 0) lands on (10, 10) with the flag and
    // on (−40, −40) without it, when there is no rotation, scale or skew.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    AffineTransform t = AffineTransform::translation(x, y);
    if (_rotation != 0.f) t = t.concat(AffineTransform::rotation(-degreesToRadians(_rotation)));
    t = t.concat(AffineTransform::scale(_scaleX, _scaleY));
    if (_skewX != 0.f || _skewY != 0.f) {
        AffineTransform skew{1.f, std::tan(degreesToRadians(_skewY)), std::tan(degreesToRadians(_skewX)), 1.f, 0.f, 0.f};
        t = t.concat(skew);
    }
    if (_anchorPointInPoints != Vec2::ZERO) {
        t = t.concat(AffineTransform::translation(-_anchorPointInPoints.x, -_anchorPointInPoints.y));
    }
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each ancestor's matrix goes on the left, so a point passes through the node's own transform
    // first and the root's last. This uses the current setter values rather than the matrix of the
    // last visit, so it is right between draws too.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Rect Node::getBoundingBox() const {
    Rect rect(0.f, 0.f, _contentSize.width, _contentSize.height);
    return getNodeToParentTransform().apply(rect);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor point instead of the node's origin. With size 100 × 40 and anchor
    // (0.5, 0.5), the node point (60, 20) becomes (10, 0); convertToWorldSpaceAR adds the same
    // offset back.
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    // A null touch gives (0, 0), which the caller cannot tell from a touch at the origin.
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const {
    if (!touch) return Vec2::ZERO;
    return convertToNodeSpaceAR(touch->getLocation());
}

// --- actions -------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("node: runAction with a null action ignored (%s)", getDescription().c_str());
        return nullptr;
    }
    // The last argument adds the action paused while the node is not running; resume, called from
    // onEnter, starts it.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) { return _actionManager->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return _actionManager->getNumberOfRunningActionsInTarget(this); }

void Node::setActionManager(ActionRunner* manager) {
    if (manager == _actionManager || !manager) return;
    // Stopped while the old runner is still known, since after the switch this node could no
    // longer reach those actions. They are not moved to the new one.
    stopAllActions();
    _actionManager = manager;
}

// --- scheduling ----------------------------------------------------------------------

std::function<void(float)> Node::keepAliveDuring(const std::function<void(float)>& callback) {
    Node* self = this;
    // The callback may drop the last other reference to the node, for instance by removing it from
    // its parent, so a reference is held until it returns. Between calls the wrapper holds none,
    // and a schedule therefore does not keep its node alive.
    return [self, callback](float dt) {
        self->retain();
        callback(dt);
        self->release();
    };
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    _scheduler->scheduleUpdate(keepAliveDuring([this](float dt) { update(dt); }), this, priority, !_running);
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    // The other schedule and scheduleOnce forms also end in the five-argument overload below,
    // which rejects an empty callback and adds the keep-alive wrapper.
    schedule(callback, 0.f, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    if (!callback) {
        log("node: schedule '%s' without a callback ignored", key.c_str());
        return;
    }
    _scheduler->schedule(keepAliveDuring(callback), this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // A repeat count of 0 stands for a single call, made after the delay.
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return _scheduler->isScheduled(key, const_cast<Node*>(this));
}

// Makes a text key from the bytes of the member pointer, so that the scheduler, which looks timers
// up by string, finds the same selector again. For a 16-byte pointer the key has 9 + 32 = 41
// characters.
std::string Node::selectorKey(SEL_SCHEDULE selector) {
    // Every schedule and unschedule by selector makes its key, a level's load a dozen times:
    // the bytes are spelled out in hex directly rather than through a formatted print each.
    static constexpr char kDigits[] = "0123456789abcdef";
    static constexpr char kPrefix[] = "selector:";
    unsigned char bytes[sizeof(SEL_SCHEDULE)];
    std::memcpy(bytes, &selector, sizeof(selector));
    // The size of the prefix array includes its terminating zero, hence the − 1.
    std::string key(sizeof(kPrefix) - 1 + 2 * sizeof(bytes), '\0');
    std::memcpy(&key[0], kPrefix, sizeof(kPrefix) - 1);
    size_t at = sizeof(kPrefix) - 1;
    for (unsigned char b : bytes) {
        // The high four bits come first, so the byte 0xA7 is written as "a7".
        key[at++] = kDigits[b >> 4];
        key[at++] = kDigits[b & 0x0F];
    }
    return key;
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    schedule(selector, interval, Scheduler::REPEAT_FOREVER, 0.f);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    if (!selector) return;
    schedule([this, selector](float dt) { (this->*selector)(dt); }, interval, repeat, delay, selectorKey(selector));
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.f, 0, delay); }

void Node::unschedule(SEL_SCHEDULE selector) {
    if (selector) unschedule(selectorKey(selector));
}

bool Node::isScheduled(SEL_SCHEDULE selector) const { return selector && isScheduled(selectorKey(selector)); }

void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler || !scheduler) return;
    // Timers are dropped from the old scheduler and not carried over, so callers have to schedule
    // again.
    unscheduleAllCallbacks();
    _scheduler = scheduler;
}

void Node::pause() {
    // Affects this node alone; in a tree that is leaving, the children are paused by their own
    // onExit.
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher || !dispatcher) return;
    // Listeners stay behind with the old dispatcher unless removed now, and the new one does not
    // receive them.
    _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher = dispatcher;
}

// --- physics -------------------------------------------------------------------------

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == _physicsBody) return;
    PhysicsBody* old = _physicsBody;
    // Stored before physics is told, so code that reads the node from there sees the new body. The
    // old one is passed along because the node no longer knows it.
    _physicsBody = body;
    // A body exists (this one or the old one), so the physics module has registered itself.
    ScenePhysics::installed()->bodyChanged(this, old, body);
}

std::string Node::getDescription() const {
    char buffer[160];
    // A long name is cut to fit the buffer, and the text still ends in a zero.
    std::snprintf(buffer, sizeof(buffer), "<Node | Tag = %d | Name = %s>", _tag, _name.c_str());
    return buffer;
}

// --- protected -----------------------------------------------------------------------

uint64_t Node::s_transformClock = 0;
// setTransformDirty raises s_otherNodeMoved when the changed node is not the watched one. With no
// node watched, any transform change raises it.
const Node* Node::s_watchedNode = nullptr;
bool Node::s_otherNodeMoved = false;

// Drops the cached matrix, leaves a mark for the next visit and takes a fresh stamp from the clock
// shared by all nodes. Descendants are not marked: their own matrices are relative to the parent
// and stay valid, and visit tells them through the flags.
void Node::setTransformDirty() {
    _transformDirty = true;
    _transformUpdated = true;
    _transformStamp = ++s_transformClock;
    if (this != s_watchedNode) s_otherNodeMoved = true;
}

void Node::markDrawOrderChanged() {
    // Listeners with scene-graph priority depend on the draw order, so changes to a child list or
    // to a global z must reach the dispatcher.
    if (_eventDispatcher) _eventDispatcher->markSceneGraphDirty();
}

}  // namespace engine
