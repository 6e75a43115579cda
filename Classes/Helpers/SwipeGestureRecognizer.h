#pragma once

#include <cstdint>

#include "engine/base/Geometry.h"

#include "Helpers/GestureRecognizer.h"
#include "Helpers/Swipe.h"
#include "Helpers/SwipeGestureRecognizerDirection.h"

/// Recognises a swipe of at least MIN_DISTANCE points made within MAX_DURATION_MS, in one
/// of the enabled directions, and hands the callback a `Swipe`. The direction is the first
/// of right, left, up, down whose distance reaches the minimum, and its bit must be in the
/// mask (0 after creation: nothing is recognised until `setDirection`). Time comes from
/// the engine clock, so tests set it.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr float MIN_DISTANCE = 60.f;
    static constexpr int64_t MAX_DURATION_MS = 1500;

    /// A recogniser with mask 0; autoreleased.
    static SwipeGestureRecognizer* create();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual int getDirection() const { return _direction; }
    /// The mask of enabled directions (bits of SwipeGestureRecognizerDirection).
    virtual void setDirection(int mask) { _direction = mask; }

    /// The direction of a move from `start` to `end` when it is a swipe the mask enables;
    /// true with the bit written into `direction`.
    bool checkSwipeDirection(const engine::Vec2& start, const engine::Vec2& end,
                             SwipeGestureRecognizerDirection& direction) const;

protected:
    SwipeGestureRecognizer() = default;

    int _direction = 0;
    engine::Vec2 _initialPosition;
    int64_t _startTimeMs = 0;
};
