#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/EventKeyboard.h"
#include "engine/scene/Node.h"

namespace engine {

class Event;
class Touch;

/// A window-sized node that ignores its anchor (0, 0) for positioning. It offers virtual
/// touch and key handlers that subclasses override and bind to their own listeners; the
/// layer registers no listener by itself.
class Layer : public Node {
public:
    CREATE_FUNC(Layer)

    bool init() override;

    /// One-by-one touch handlers; onTouchBegan claims the touch by returning true (default false).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    /// All-at-once touch handlers (empty by default).
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    /// Key handlers (empty by default).
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);

    /// A flag for subclasses that bind a one-by-one listener: whether it should swallow.
    virtual void setSwallowsTouches(bool swallows) { _swallowsTouches = swallows; }
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    std::string getDescription() const override;

protected:
    Layer() = default;

    bool _swallowsTouches = true;
};

}  // namespace engine
