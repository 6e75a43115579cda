/*
 * Turns one custom event, named by PhysicsContact, into four optional callbacks chosen by the
 * contact's event code. Begin and pre-solve callbacks leave their answer in the contact's result,
 * which several listeners narrow in turn; the other two return nothing and leave it alone.
 */
#include "engine/physics/EventListenerPhysicsContact.h"

#include "engine/physics/PhysicsContact.h"

namespace engine {

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* listener = new EventListenerPhysicsContact();
    if (listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerPhysicsContact::checkAvailable() {
    return onContactBegin || onContactPreSolve || onContactPostSolve || onContactSeparate;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::clone() {
    // Goes through create so that the handler registered by init captures the copy; it would
    // otherwise call this listener's callbacks.
    EventListenerPhysicsContact* copy = create();
    if (!copy) return nullptr;
    copy->onContactBegin = onContactBegin;
    copy->onContactPreSolve = onContactPreSolve;
    copy->onContactPostSolve = onContactPostSolve;
    copy->onContactSeparate = onContactSeparate;
    return copy;
}

bool EventListenerPhysicsContact::init() {
    return EventListenerCustom::init(PhysicsContact::PHYSICSCONTACT_EVENT_NAME,
                                     [this](EventCustom* event) { handle(*static_cast<PhysicsContact*>(event)); });
}

void EventListenerPhysicsContact::handle(PhysicsContact& contact) {
    switch (contact.getEventCode()) {
        case PhysicsContact::EventCode::BEGIN:
            // The callback stands left of &&, so it runs even after another listener answered
            // false, and that false survives: true && false stays false.
            if (onContactBegin) contact._result = onContactBegin(contact) && contact._result;
            break;
        case PhysicsContact::EventCode::PRESOLVE:
            if (onContactPreSolve && contact._preSolve) {
                contact._result = onContactPreSolve(contact, *contact._preSolve) && contact._result;
            }
            break;
        case PhysicsContact::EventCode::POSTSOLVE:
            if (onContactPostSolve && contact._postSolve) onContactPostSolve(contact, *contact._postSolve);
            break;
        case PhysicsContact::EventCode::SEPARATE:
            if (onContactSeparate) onContactSeparate(contact);
            break;
        case PhysicsContact::EventCode::NONE:
            break;
    }
}

}  // namespace engine
