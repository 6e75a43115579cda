/*
 * Keeps a flat list of observers and calls the matching ones when a name is posted. Removal marks
 * an entry, and purge() erases marked entries once no post is running, so a callback may remove
 * observers or post again. Entries are found again by serial number because the list can grow
 * during a callback.
 */
#include "engine/events/NotificationCenter.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* center = new NotificationCenter();
    return center;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* sender) {
    if (!target || !selector) return;
    for (const Observer& o : _observers) {
        // The sender is not compared: adding the same trio with another sender is ignored and the
        // first filter stays.
        if (!o.removed && o.target == target && o.name == name && o.selector == selector) return;
    }
    Observer o;
    o.target = target;
    o.selector = selector;
    o.name = name;
    o.sender = sender;
    o.serial = _nextSerial++;
    _observers.push_back(std::move(o));
}

void NotificationCenter::addObserver(Ref* target, const std::function<void(Ref*)>& callback, const std::string& name,
                                     Ref* sender) {
    if (!target || !callback) return;
    for (const Observer& o : _observers) {
        // Functions can't be compared, so a second function for this target and name is ignored
        // even if it differs. A selector observer does not block it.
        if (!o.removed && o.target == target && o.name == name && !o.selector) return;
    }
    Observer o;
    o.target = target;
    o.callback = callback;
    o.name = name;
    o.sender = sender;
    o.serial = _nextSerial++;
    _observers.push_back(std::move(o));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (Observer& o : _observers) {
        if (o.target == target && o.name == name) o.removed = true;
    }
    purge();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int count = 0;
    for (Observer& o : _observers) {
        // Entries already marked during a running post are skipped, so they are not counted twice.
        if (!o.removed && o.target == target) {
            o.removed = true;
            ++count;
        }
    }
    purge();
    return count;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Serials of the observers present now; each is looked up again before its call,
    // so one removed by an earlier callback is skipped and one added now waits.
    std::vector<unsigned long> serials;
    for (const Observer& o : _observers) {
        // Null on either side matches: a post without an object also reaches observers that asked
        // for one sender.
        if (!o.removed && o.name == name && (!o.sender || !object || o.sender == object)) serials.push_back(o.serial);
    }
    // A counter, not a flag, because posts nest: when an inner post drops it from 2 to 1, purge()
    // still leaves the list alone for the outer one.
    ++_posting;
    for (unsigned long serial : serials) {
        auto it = std::find_if(_observers.begin(), _observers.end(),
                               [serial](const Observer& o) { return o.serial == serial; });
        if (it == _observers.end() || it->removed) continue;
        // Target and callback are copied out first, since the callback may add an observer,
        // reallocate the list and leave the iterator dangling.
        Ref* target = it->target;
        if (it->selector) {
            SEL_CallFuncO selector = it->selector;
            (target->*selector)(object);
        } else {
            std::function<void(Ref*)> callback = it->callback;
            callback(object);
        }
    }
    --_posting;
    purge();
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    return static_cast<size_t>(std::count_if(_observers.begin(), _observers.end(), [&name](const Observer& o) {
        return !o.removed && o.name == name;
    }));
}

void NotificationCenter::clear() {
    for (Observer& o : _observers) o.removed = true;
    purge();
}

void NotificationCenter::purge() {
    if (_posting > 0) return;
    _observers.erase(std::remove_if(_observers.begin(), _observers.end(), [](const Observer& o) { return o.removed; }),
                     _observers.end());
}

}  // namespace engine
