#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// A member function of a Ref-derived observer receiving the posted object.
using SEL_CallFuncO = void (Ref::*)(Ref*);
#define callfuncO_selector(_SELECTOR) static_cast<engine::SEL_CallFuncO>(&_SELECTOR)

/// Named notices posted to observers, synchronously, on the main thread.
/// Observers are not retained: remove them (for example in their destructor) before they die.
class NotificationCenter {
public:
    static NotificationCenter* getInstance();

    /// Calls `target->*selector(object)` for every notice `name` whose object is `sender`
    /// (any object when `sender` is null). Adding the same target, name and selector twice does nothing.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender);
    /// Same with a function; such observers are told apart by target and name.
    void addObserver(Ref* target, const std::function<void(Ref*)>& callback, const std::string& name, Ref* sender);
    /// Removes `target`'s observers of `name`.
    void removeObserver(Ref* target, const std::string& name);
    /// Removes every observer of `target`; returns how many.
    int removeAllObservers(Ref* target);
    /// Calls the observers of `name` in the order they were added. Safe against removal inside a callback.
    void postNotification(const std::string& name, Ref* object = nullptr);
    /// Number of observers of `name`.
    size_t observerCount(const std::string& name) const;
    /// Removes every observer (tests).
    void clear();

private:
    NotificationCenter() = default;

    struct Observer {
        Ref* target = nullptr;
        SEL_CallFuncO selector = nullptr;
        std::function<void(Ref*)> callback;
        std::string name;
        Ref* sender = nullptr;
        bool removed = false;
        unsigned long serial = 0;
    };
    std::vector<Observer> _observers;
    unsigned long _nextSerial = 1;
    int _posting = 0;

    void purge();
};

}  // namespace engine
