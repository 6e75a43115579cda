#pragma once

/// Direction bits of a swipe; together they form the mask of enabled directions.
enum SwipeGestureRecognizerDirection {
    SwipeGestureRecognizerDirectionNone = 0,
    SwipeGestureRecognizerDirectionRight = 1 << 0,
    SwipeGestureRecognizerDirectionLeft = 1 << 1,
    SwipeGestureRecognizerDirectionUp = 1 << 2,
    SwipeGestureRecognizerDirectionDown = 1 << 3,
};
