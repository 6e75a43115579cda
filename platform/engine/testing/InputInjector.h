#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/events/EventKeyboard.h"

namespace engine {

class FrameDriver;
class Node;

/// Plays the host's input into the running GL view: touches in frame pixels (y down, as
/// the host reports them) and keys. With a frame driver, gestures run frames between
/// their steps; without one they are delivered back to back.
class InputInjector {
public:
    /// `driver` (optional, not owned) runs the frames between gesture steps.
    explicit InputInjector(FrameDriver* driver = nullptr) : _driver(driver) {}

    /// A touch down and up at `framePixel`, with `framesHeld` frames in between.
    void tap(const Vec2& framePixel, int framesHeld = 0);
    /// A touch from `from` to `to` in `steps` moves (a frame after each when driven).
    void drag(const Vec2& from, const Vec2& to, int steps = 8);
    /// Two touches centred on `centre`, spreading horizontally from `startDistance` to
    /// `endDistance` pixels apart in `steps` moves; every move carries both touches.
    void pinch(const Vec2& centre, float startDistance, float endDistance, int steps = 8);

    /// Multi-touch building blocks, by id, in frame pixels.
    void touchBegin(intptr_t id, const Vec2& framePixel);
    /// Moves `id`; the move event carries every touch that is down, as Android reports it.
    void touchMove(intptr_t id, const Vec2& framePixel);
    void touchEnd(intptr_t id, const Vec2& framePixel);
    void touchEnd(intptr_t id);
    void touchCancel(intptr_t id);
    /// Touches this injector holds down.
    size_t touchesDown() const { return _down.size(); }

    /// The back key pressed and released (code 6).
    void pressBack();
    /// Any key pressed and released.
    void pressKey(EventKeyboard::KeyCode keyCode);

    /// The frame pixel (y down) where the design point `worldPoint` (y up) appears.
    static Vec2 framePixelFor(const Vec2& worldPoint);
    /// Taps the centre of `node`'s bounding box as seen on screen.
    void tapNode(const Node* node, int framesHeld = 0);

private:
    intptr_t freeId() const;
    void frame(int frames = 1);

    FrameDriver* _driver;
    std::map<intptr_t, Vec2> _down;
};

}  // namespace engine
