/*
 * Judges a swipe by its two end points alone. onTouchBegan stores the position and time, and
 * onTouchEnded measures distance and duration, then asks checkSwipeDirection before passing a
 * Swipe to gestureRecognized. Moves in between are ignored.
 */
#include "Helpers/SwipeGestureRecognizer.h"

#include "engine/base/Clock.h"
#include "engine/events/Touch.h"

using engine::Touch;
using engine::Vec2;

SwipeGestureRecognizer* SwipeGestureRecognizer::create() {
    auto* recognizer = new SwipeGestureRecognizer();
    if (recognizer->init()) {
        recognizer->autorelease();
        return recognizer;
    }
    delete recognizer;
    return nullptr;
}

bool SwipeGestureRecognizer::init() {
    if (!GestureRecognizer::init()) return false;
    _direction = 0;
    return true;
}

bool SwipeGestureRecognizer::onTouchBegan(Touch* touch, engine::Event* /*event*/) {
    // While one touch is tracked the next one is refused and clears the flag, so the one
    // after it may start a new track.
    if (_isRecognizing) {
        _isRecognizing = false;
        return false;
    }
    _initialPosition = touch->getLocation();
    // Refused before the flag is set, so the next touch can still start a track.
    if (!isPositionBetweenBounds(_initialPosition)) return false;
    _startTimeMs = engine::Clock::nowMilliseconds();
    _isRecognizing = true;
    return true;
}

void SwipeGestureRecognizer::onTouchMoved(Touch* /*touch*/, engine::Event* /*event*/) {}

void SwipeGestureRecognizer::onTouchEnded(Touch* touch, engine::Event* event) {
    Vec2 end = touch->getLocation();
    if (isPositionBetweenBounds(end)) {
        float distance = distanceBetweenPoints(_initialPosition, end);
        // A monotonic clock: a change of the wall clock cannot make a slow swipe count.
        int64_t elapsed = engine::Clock::nowMilliseconds() - _startTimeMs;
        SwipeGestureRecognizerDirection direction = SwipeGestureRecognizerDirectionNone;
        // The straight distance is necessary but not sufficient: a move by (50, 50) covers about
        // 70.7 points, yet neither axis reaches 60, so no direction is found. Exactly 1500 ms
        // still counts.
        if (distance >= MIN_DISTANCE && elapsed <= MAX_DURATION_MS &&
            checkSwipeDirection(_initialPosition, end, direction)) {
            Swipe* swipe = Swipe::create();
            swipe->setDirection(direction);
            swipe->setLocation(_initialPosition);
            gestureRecognized(swipe);
            if (_cancelsTouchesInView) stopTouchesPropagation(createVectorWithTouch(touch), event);
        }
    }
    // Cleared on every path, also after an end outside the bounds; otherwise the next touch would
    // be refused.
    _isRecognizing = false;
}

bool SwipeGestureRecognizer::checkSwipeDirection(const Vec2& start, const Vec2& end,
                                                 SwipeGestureRecognizerDirection& direction) const {
    SwipeGestureRecognizerDirection found = SwipeGestureRecognizerDirectionNone;
    // Horizontal movement is tested first: from (10, 10) to (80, 210) the result is right,
    // although the move up is longer.
    if (end.x - start.x >= MIN_DISTANCE) {
        found = SwipeGestureRecognizerDirectionRight;
    } else if (start.x - end.x >= MIN_DISTANCE) {
        found = SwipeGestureRecognizerDirectionLeft;
    } else if (end.y - start.y >= MIN_DISTANCE) {
        found = SwipeGestureRecognizerDirectionUp;
    } else if (start.y - end.y >= MIN_DISTANCE) {
        found = SwipeGestureRecognizerDirectionDown;
    }
    // A disabled direction is not replaced by another: that same move with only up enabled returns
    // false and leaves `direction` untouched.
    if (found == SwipeGestureRecognizerDirectionNone || (_direction & found) == 0) return false;
    direction = found;
    return true;
}
