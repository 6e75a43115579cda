#pragma once

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Touch;

/// Receives touches one at a time. `onTouchBegan` returns true to claim a touch; only the
/// claimer gets that touch's moved, ended and cancelled. A swallowing listener hides the
/// touches it claims from every listener below it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const ListenerID LISTENER_ID;

    static EventListenerTouchOneByOne* create();

    void setSwallowTouches(bool swallow) { _needSwallow = swallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    /// Needs `onTouchBegan`.
    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

private:
    friend class EventDispatcher;
    bool hasClaimed(const Touch* touch) const;
    void forget(const Touch* touch);

    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

}  // namespace engine
