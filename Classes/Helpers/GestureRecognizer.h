#pragma once

#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
}

/// An invisible layer that a screen adds as a child to recognise gestures over the
/// parent's box. It listens to single touches without swallowing them (the nodes below
/// still see every touch) and calls its callback with a gesture object when it recognises
/// one. Main thread only.
class GestureRecognizer : public engine::Layer {
public:
    /// Called with the gesture object (for example a `Swipe`).
    using Callback = std::function<void(engine::Ref*)>;

    ~GestureRecognizer() override;

    /// Takes the parent's content size and position, and its bounding box as `frame` (once).
    void setParent(engine::Node* parent) override;

    virtual bool getCancelsTouchesInView() const { return _cancelsTouchesInView; }
    /// When set, the touch that completes a gesture is passed to `stopTouchesPropagation`.
    virtual void setCancelsTouchesInView(bool cancels) { _cancelsTouchesInView = cancels; }

    void setCallback(const Callback& callback) { _callback = callback; }
    /// Whether `frame` contains `point` (world points).
    bool isPositionBetweenBounds(const engine::Vec2& point) const;
    static float distanceBetweenPoints(const engine::Vec2& a, const engine::Vec2& b);
    /// Calls the callback (when set) with `gesture`.
    void gestureRecognized(engine::Ref* gesture);
    static std::vector<engine::Touch*> createVectorWithTouch(engine::Touch* touch);
    /// Hands each touch to the cancelled callback of this recogniser's own listener, which is
    /// not set: touches are never taken from the nodes below.
    void stopTouchesPropagation(const std::vector<engine::Touch*>& touches, engine::Event* event);

    const engine::Rect& getFrame() const { return _frame; }

protected:
    GestureRecognizer();

    engine::Rect _frame;
    Callback _callback;
    bool _isRecognizing = false;
    bool _cancelsTouchesInView = false;
    engine::EventListenerTouchOneByOne* _listener = nullptr;
};
