#pragma once

#include <string>
#include <vector>

#include "engine/actions/ActionTween.h"
#include "engine/base/Geometry.h"
#include "engine/render/CustomCommand.h"
#include "engine/scene/Layer.h"

#include "Helpers/TableView/CustomScrollViewDelegate.h"

namespace engine {
class EventListenerTouchOneByOne;
}

/// A clipped window of `viewSize` points over a larger content node, the container, which
/// the player drags with one finger. A released drag coasts and slows down frame by frame;
/// content dragged or flung past an edge is held back by a rubber band (0.4 of the finger's
/// movement, at most 0.9 of the view beyond an end) and springs back over 0.4 s. A pinch
/// runs the zoom machinery, whose scale range is fixed at 1.0. Every movement is reported to
/// the delegate. The container is anchored at its lower-left corner, so its position is the
/// content offset. Main thread only.
class CustomScrollView : public engine::Layer, public engine::ActionTweenDelegate {
public:
    enum Direction {
        DirectionHorizontal = 0,
        DirectionVertical = 1,
        DirectionBoth = 2,
    };

    /// A view of `viewSize` points over `container` (null: a new empty layer); autoreleased,
    /// null when initialisation fails.
    static CustomScrollView* create(const engine::Size& viewSize, engine::Node* container);
    /// A view of 200 × 200 points over a new container; autoreleased.
    static CustomScrollView* create();

    ~CustomScrollView() override;

    /// The node's own content size is the view size; these speak of the container's size.
    /// Setting it (when a container exists) also recomputes the insets.
    void setContentSize(const engine::Size& size) override;
    const engine::Size& getContentSize() const override;

    /// The container is added to the view; any other node goes into the container.
    using engine::Layer::addChild;
    void addChild(engine::Node* child, int localZOrder, int tag) override;
    void addChild(engine::Node* child, int localZOrder, const std::string& name) override;

    /// Draws the children clipped to the view rectangle (when clipping is on).
    void visit(engine::Renderer* renderer, const engine::AffineTransform& parentTransform,
               uint32_t parentFlags) override;

    /// `initWithViewSize` with a 200 × 200 view and no container.
    bool init() override;
    bool initWithViewSize(const engine::Size& viewSize, engine::Node* container);

    /// Single-touch handlers, bound to the view's own listener (which does not swallow).
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }

    /// Tween receiver: any key sets the zoom scale to `value`.
    void updateTweenAction(float value, const std::string& key) override;

    // --- geometry --------------------------------------------------------------------
    const engine::Size& getViewSize() const { return _viewSize; }
    /// Stores the view size (points) and makes it the node's own content size; the insets
    /// are not recomputed.
    void setViewSize(const engine::Size& size);
    engine::Node* getContainer() const { return _container; }
    /// Replaces every child by `container` (anchored at its lower-left corner); null does nothing.
    void setContainer(engine::Node* container);
    /// The container's position: its lower-left corner in the view's space (points).
    engine::Vec2 getContentOffset() const;
    /// Places the container at `offset` exactly (no clamping) and notifies the delegate;
    /// `animated` moves it there over 0.4 s instead.
    void setContentOffset(const engine::Vec2& offset, bool animated = false);
    /// Moves the container to `offset` over `seconds`, notifying the delegate every frame.
    void setContentOffsetInDuration(const engine::Vec2& offset, float seconds);
    /// The smallest and largest container positions that keep the content in range.
    engine::Vec2 minContainerOffset() const;
    engine::Vec2 maxContainerOffset() const;
    /// Recomputes the insets: the container-offset range widened by 0.9 of the view.
    void updateInset();
    /// The view in world points.
    engine::Rect getViewRect() const;
    /// Whether `node` (a child of the container) overlaps the visible part of the content.
    bool isNodeVisible(engine::Node* node) const;
    /// Brings the container back into the container-offset range (no-op when in range).
    void relocateContainer(bool animated);

    // --- zoom (the scale is always clamped to 1.0) ---------------------------------------
    float getZoomScale() const;
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float seconds);

    // --- switches --------------------------------------------------------------------
    /// The observer (not owned; null for none).
    void setDelegate(CustomScrollViewDelegate* delegate) { _delegate = delegate; }
    CustomScrollViewDelegate* getDelegate() const { return _delegate; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    /// Installs (removes) the view's touch listener; removing it also drops tracked touches.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener != nullptr; }
    /// Whether the current touch has passed the move threshold.
    bool isTouchMoved() const { return _touchMoved; }
    /// False when any ancestor (not the view itself) is invisible.
    bool hasVisibleParents() const;
    /// Pauses (resumes) the container's and its children's actions and schedules.
    using engine::Layer::pause;
    using engine::Layer::resume;
    void pause(engine::Ref* sender);
    void resume(engine::Ref* sender);

    /// Per-frame steps: coasting after a fling, and the notifications of an animated scroll.
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(engine::Node* node);

protected:
    CustomScrollView() = default;

    /// Clip commands queued around the children.
    void beforeDraw(engine::Renderer* renderer);
    void onBeforeDraw();
    void afterDraw(engine::Renderer* renderer);
    void onAfterDraw();

    /// Distance in points → inches on this device (through the GL view's scale and the DPI).
    static float pointsToInches(float points);
    /// Clamps `position` into [minInset, maxInset] on both axes.
    engine::Vec2 clampToInsets(const engine::Vec2& position) const;
    /// Drops `touch` from the tracked touches; clears the drag state when none is left.
    bool untrack(engine::Touch* touch);

    CustomScrollViewDelegate* _delegate = nullptr;
    Direction _direction = DirectionBoth;
    bool _dragging = false;
    engine::Node* _container = nullptr;
    bool _touchMoved = false;
    engine::Vec2 _maxInset;
    engine::Vec2 _minInset;
    bool _clippingToBounds = false;
    engine::Vec2 _scrollStep;
    engine::Vec2 _lastTouchPoint;
    float _pinchStartDistance = 0.f;
    std::vector<engine::Touch*> _activeTouches;
    engine::Size _viewSize;
    float _minZoomScale = 1.f;
    float _maxZoomScale = 1.f;
    engine::Rect _outerClipRect;
    bool _outerClipActive = false;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    engine::CustomCommand _clipBeginCommand;
    engine::CustomCommand _clipEndCommand;
};
