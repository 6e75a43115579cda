#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/base/Value.h"

namespace engine {

namespace {

std::uint32_t hashOf(std::string_view key) {
    const std::size_t h = std::hash<std::string_view>{}(key);
    return static_cast<std::uint32_t>(h ^ (static_cast<std::uint64_t>(h) >> 32));
}

std::uint64_t slotFor(std::uint32_t hash, std::size_t position) {
    return (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint64_t>(position + 1);
}

std::uint32_t slotHash(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
std::size_t slotPosition(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xffffffffu) - 1; }

// The smallest power of two that keeps `count` members at most half of the slots.
std::size_t slotsFor(std::size_t count) {
    std::size_t slots = 32;
    while (slots < 2 * count) slots *= 2;
    return slots;
}

}  // namespace

ValueMap::ValueMap(std::initializer_list<value_type> members) { insert(members); }

ValueMap& ValueMap::operator=(std::initializer_list<value_type> members) {
    clear();
    insert(members);
    return *this;
}

void ValueMap::clear() noexcept {
    _members.clear();
    _slots.clear();
    _lengths = 0;
}

void ValueMap::reserve(size_type count) {
    _members.reserve(count);
    if (count > kIndexedFrom && _slots.size() < 2 * count) rebuildIndex(count);
}

ValueMap::size_type ValueMap::locate(std::string_view key) const {
    if (_slots.empty()) {
        if ((_lengths & lengthBit(key.size())) == 0) return kMissing;
        // A small map: the length check rules out most members before any byte is compared.
        for (size_type i = 0, n = _members.size(); i < n; ++i) {
            const std::string& candidate = _members[i].first;
            if (candidate.size() == key.size() && std::char_traits<char>::compare(candidate.data(), key.data(), key.size()) == 0) {
                return i;
            }
        }
        return kMissing;
    }
    const std::uint32_t hash = hashOf(key);
    const size_type mask = _slots.size() - 1;
    for (size_type slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t held = _slots[slot];
        if (held == 0) return kMissing;
        if (slotHash(held) == hash && _members[slotPosition(held)].first == key) return slotPosition(held);
    }
}

ValueMap::iterator ValueMap::find(std::string_view key) {
    const size_type at = locate(key);
    return at == kMissing ? end() : begin() + static_cast<difference_type>(at);
}

ValueMap::const_iterator ValueMap::find(std::string_view key) const {
    const size_type at = locate(key);
    return at == kMissing ? end() : begin() + static_cast<difference_type>(at);
}

Value& ValueMap::at(std::string_view key) {
    const size_type at = locate(key);
    if (at == kMissing) throw std::out_of_range("ValueMap::at: no member \"" + std::string(key) + "\"");
    return _members[at].second;
}

const Value& ValueMap::at(std::string_view key) const { return const_cast<ValueMap*>(this)->at(key); }

void ValueMap::indexLast() {
    if (_slots.empty()) {
        rebuildIndex(_members.size());
    } else {
        indexAdd(hashOf(_members.back().first), _members.size() - 1);
    }
}

void ValueMap::rebuildIndex(size_type capacity) {
    std::vector<std::uint64_t> slots(slotsFor(std::max(capacity, _members.size())), 0);
    _slots.swap(slots);
    for (size_type i = 0; i < _members.size(); ++i) indexAdd(hashOf(_members[i].first), i);
}

void ValueMap::indexAdd(std::uint64_t hash, size_type position) {
    const size_type mask = _slots.size() - 1;
    size_type slot = static_cast<size_type>(hash) & mask;
    while (_slots[slot] != 0) slot = (slot + 1) & mask;
    _slots[slot] = slotFor(static_cast<std::uint32_t>(hash), position);
}

ValueMap::size_type ValueMap::slotOf(std::uint64_t hash, size_type position) const {
    const size_type mask = _slots.size() - 1;
    const std::uint64_t wanted = slotFor(static_cast<std::uint32_t>(hash), position);
    size_type slot = static_cast<size_type>(hash) & mask;
    while (_slots[slot] != wanted) slot = (slot + 1) & mask;
    return slot;
}

void ValueMap::indexRemove(size_type slot) {
    // Backward-shift deletion: later members of the probe run move up into the hole unless
    // their home slot lies after it, so no lookup ever stops short at a freed slot.
    const size_type mask = _slots.size() - 1;
    size_type hole = slot;
    for (size_type next = (hole + 1) & mask;; next = (next + 1) & mask) {
        const std::uint64_t held = _slots[next];
        if (held == 0) break;
        const size_type home = slotHash(held) & mask;
        const bool homeInRange = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (homeInRange) continue;
        _slots[hole] = held;
        hole = next;
    }
    _slots[hole] = 0;
}

ValueMap::iterator ValueMap::erase(const_iterator position) {
    const size_type at = static_cast<size_type>(position - _members.cbegin());
    const size_type last = _members.size() - 1;
    if (!_slots.empty()) {
        indexRemove(slotOf(hashOf(_members[at].first), at));
        if (at != last) _slots[slotOf(hashOf(_members[last].first), last)] = slotFor(hashOf(_members[last].first), at);
    }
    if (at != last) _members[at] = std::move(_members[last]);
    _members.pop_back();
    return _members.begin() + static_cast<difference_type>(at);
}

ValueMap::size_type ValueMap::erase(std::string_view key) {
    const size_type at = locate(key);
    if (at == kMissing) return 0;
    erase(_members.cbegin() + static_cast<difference_type>(at));
    return 1;
}

void ValueMap::swap(ValueMap& other) noexcept {
    _members.swap(other._members);
    _slots.swap(other._slots);
    std::swap(_lengths, other._lengths);
}

bool ValueMap::operator==(const ValueMap& other) const {
    if (size() != other.size()) return false;
    for (const value_type& member : _members) {
        const size_type at = other.locate(member.first);
        if (at == kMissing || !(other._members[at].second == member.second)) return false;
    }
    return true;
}

}  // namespace engine
