#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"

namespace engine {

class Action;
class ActionRunner;
class EventDispatcher;
class GLProgramState;
class PhysicsBody;
class Renderer;
class Scene;
class Scheduler;
class Touch;

/// Bits of the flags that `visit` passes to `draw`.
enum NodeFlags : uint32_t {
    FLAGS_TRANSFORM_DIRTY = 1u << 0,
    FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
    FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
};

/// The base of everything in the scene graph.
///
/// Units: positions and sizes in points, y up; rotation and skew in degrees, rotation
/// clockwise. The anchor point is a fraction of the content size; a node is positioned by
/// its anchor unless it ignores the anchor for positioning (layers and scenes do).
/// A parent retains its children. Children are kept sorted by local z-order; equal
/// z-orders keep the order of arrival. Removing a node (or anything) from inside its own
/// callback is safe.
class Node : public Ref {
public:
    /// Tag of a node that has none.
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    ~Node() override;
    /// Second construction phase; subclasses override and call the base.
    virtual bool init();

    // --- transform -------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    /// Position as a fraction of the parent's content size (applied when set).
    void setNormalizedPosition(const Vec2& fraction);

    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    /// The anchor in points (anchor × content size).
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    /// When true the node is placed by its bottom-left corner whatever its anchor.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    /// The x scale (read getScaleX/getScaleY when they differ).
    virtual float getScale() const;
    virtual float getScaleX() const { return _scaleX; }
    virtual float getScaleY() const { return _scaleY; }

    /// Rotation in degrees, clockwise.
    virtual void setRotation(float degrees);
    virtual float getRotation() const { return _rotation; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    virtual float getSkewX() const { return _skewX; }
    virtual float getSkewY() const { return _skewY; }

    // --- display ---------------------------------------------------------------------
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    /// Opacity 0–255. Children follow only when cascading is enabled on this node.
    virtual void setOpacity(uint8_t opacity);
    virtual uint8_t getOpacity() const { return _realOpacity; }
    /// Opacity after the cascade from parents that cascade (what is drawn).
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }

    /// Tint colour (white by default). Children follow only when colour cascading is on.
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    /// Whether colour and opacity changes of this node also change its children's.
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // --- identity and order ----------------------------------------------------------
    virtual void setLocalZOrder(int z);
    virtual int getLocalZOrder() const { return _localZOrder; }
    /// Draw order across the whole scene: higher draws later; 0 keeps scene-graph order.
    virtual void setGlobalZOrder(float z);
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual int getTag() const { return _tag; }
    virtual void setName(const std::string& name) { _name = name; }
    virtual const std::string& getName() const { return _name; }
    /// Opaque pointer the node does not own.
    virtual void setUserData(void* data) { _userData = data; }
    virtual void* getUserData() const { return _userData; }
    /// A retained object kept for the caller.
    virtual void setUserObject(Ref* object);
    virtual Ref* getUserObject() const { return _userObject; }
    /// Order of arrival among siblings with the same z-order.
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

    // --- tree ------------------------------------------------------------------------
    /// Adds `child` with its own z-order and name. Routes through the long virtual forms.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);

    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    /// Children in drawing order (sorted by z-order, then arrival).
    virtual const std::vector<Node*>& getChildren() const;
    virtual size_t getChildrenCount() const { return _children.size(); }

    virtual void setParent(Node* parent) { _parent = parent; }
    virtual Node* getParent() const { return _parent; }

    /// Removes this node from its parent, stopping its actions and schedules.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    /// Sorts children by z-order (stable: arrival order among equals).
    virtual void sortAllChildren();

    /// The scene this node is in, or null.
    virtual Scene* getScene() const;

    // --- life cycle ------------------------------------------------------------------
    /// Called when the node enters the running scene (children first get theirs from
    /// this base call); actions, schedules and listeners resume here.
    virtual void onEnter();
    /// Called once the transition that brought the node in has ended.
    virtual void onEnterTransitionDidFinish();
    /// Called when a transition that takes the node out starts.
    virtual void onExitTransitionDidStart();
    /// Called when the node leaves the running scene; actions, schedules and listeners pause.
    virtual void onExit();
    /// Stops every action and schedule of this node and its children, recursively.
    virtual void cleanup();
    /// True between onEnter and onExit.
    virtual bool isRunning() const { return _running; }

    // --- drawing ---------------------------------------------------------------------
    /// Walks this node and its children in drawing order, queuing draw commands.
    /// `parentTransform` maps the parent's space to world points.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    /// Queues this node's own draw commands; `transform` maps node space to world points.
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags);
    /// Combines the parent's flags with this node's dirty state and computes the
    /// node-to-world transform (for overridden visits). Clears this node's dirty state.
    uint32_t processParentFlags(const AffineTransform& parentTransform, uint32_t parentFlags);
    /// Node-to-world transform computed by the last visit.
    const AffineTransform& getModelViewTransform() const { return _modelViewTransform; }

    /// The shader state used to draw this node (retained); null for the default.
    virtual void setGLProgramState(GLProgramState* state);
    virtual GLProgramState* getGLProgramState() const { return _glProgramState; }

    // --- geometry --------------------------------------------------------------------
    virtual AffineTransform getNodeToParentTransform() const;
    virtual AffineTransform getParentToNodeTransform() const;
    virtual AffineTransform getNodeToWorldTransform() const;
    virtual AffineTransform getWorldToNodeTransform() const;
    /// Box of the stored content size in the parent's space.
    virtual Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// Same as above, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // --- actions ---------------------------------------------------------------------
    /// Runs `action` on this node (retained while it runs); returns it.
    virtual Action* runAction(Action* action);
    virtual void stopAllActions();
    virtual void stopAction(Action* action);
    virtual void stopActionByTag(int tag);
    virtual Action* getActionByTag(int tag);
    virtual size_t getNumberOfRunningActions() const;
    /// The manager that runs this node's actions (the director's unless set).
    virtual void setActionManager(ActionRunner* manager);
    virtual ActionRunner* getActionManager() const { return _actionManager; }

    // --- scheduling ------------------------------------------------------------------
    /// Per-frame callback of scheduled member functions.
    using SEL_SCHEDULE = void (Node::*)(float);
    /// Calls `update(dt)` every frame while running.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    /// Called every frame after `scheduleUpdate`; dt in seconds.
    virtual void update(float dt);

    /// Runs `callback` every frame (or every `interval` s) under `key`.
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    /// Runs `callback` once after `delay` seconds.
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    /// Member-function forms; the selector is the key.
    void schedule(SEL_SCHEDULE selector, float interval = 0.f);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    /// Removes every scheduled function of this node, its update included (not its actions).
    void unscheduleAllCallbacks();
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() const { return _scheduler; }

    /// Pauses (resumes) this node's actions, schedules and event listeners.
    virtual void pause();
    virtual void resume();

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    // --- physics ---------------------------------------------------------------------
    /// Attaches a physics body (retained); the node then follows the body after each step.
    virtual void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const { return _physicsBody; }

    /// A short text for logs and test messages.
    virtual std::string getDescription() const;

    /// When this node was made or its own transform last changed, on a clock shared by every
    /// node (it ticks on each change). A node whose ancestors and itself all have stamps at or below a time
    /// has the same world transform it had then; the physics world skips unmoved bodies so.
    uint64_t getTransformStamp() const { return _transformStamp; }
    /// The shared clock's present time.
    static uint64_t transformClock() { return s_transformClock; }
    /// Watches for transform changes of any node other than `node` (null: stops watching);
    /// `othersMoved` tells whether one happened since the watch began.
    static void watchTransformsOf(const Node* node) {
        s_watchedNode = node;
        s_otherNodeMoved = false;
    }
    static bool othersMoved() { return s_otherNodeMoved; }

protected:
    Node();

    /// Marks the transform to be recomputed.
    void setTransformDirty();
    /// Called when the displayed colour or opacity changed (sprites refresh their vertices).
    virtual void updateColor() {}
    /// Recomputes the displayed opacity (colour) from the parent when it cascades.
    void updateCascadeOpacity();
    void updateCascadeColor();
    /// Tells the event dispatcher that the drawing order may have changed.
    void markDrawOrderChanged();
    /// Wraps a scheduled callback so that this node stays alive until it returns.
    std::function<void(float)> keepAliveDuring(const std::function<void(float)>& callback);
    /// Children as they are now, each retained; hand them back with releaseAll.
    std::vector<Node*> retainedChildren() const;
    static void releaseAll(std::vector<Node*>& nodes);
    /// Inserts `child` into the children list (no life-cycle calls).
    void insertChild(Node* child, int z);
    /// The common body of the two long addChild forms.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, size_t index, bool cleanup);
    static std::string selectorKey(SEL_SCHEDULE selector);

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    float _skewX = 0.f;
    float _skewY = 0.f;

    bool _visible = true;
    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    bool _cascadeOpacityEnabled = false;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;

    int _localZOrder = 0;
    float _globalZOrder = 0.f;
    uint64_t _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    std::string _name;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _reorderChildDirty = false;
    bool _running = false;
    bool _isTransitionFinished = false;

    mutable bool _transformDirty = true;
    bool _transformUpdated = true;
    uint64_t _transformStamp = 0;
    static uint64_t s_transformClock;
    static const Node* s_watchedNode;
    static bool s_otherNodeMoved;
    mutable AffineTransform _transform;
    AffineTransform _modelViewTransform;
    bool _contentSizeDirty = true;

    GLProgramState* _glProgramState = nullptr;
    ActionRunner* _actionManager = nullptr;
    Scheduler* _scheduler = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    PhysicsBody* _physicsBody = nullptr;
};

}  // namespace engine

/// A member function of a Node subclass as a scheduler selector: `schedule(schedule_selector(MyLayer::tick))`.
#define schedule_selector(_SELECTOR) static_cast<engine::Node::SEL_SCHEDULE>(&_SELECTOR)
