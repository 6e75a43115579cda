/*
 * Keeps members in one contiguous array and finds a key by scanning it or, once `_slots` is
 * filled, through a hash index of positions in that array. Moving the whole array keeps its order,
 * so the index can be copied or handed over unchanged; erasing relocates a member and must patch
 * it. `_lengths` may keep bits of erased keys but covers every key held. Moves go through
 * `takeMembers`, which needs an empty target and adopts an owned block but empties a Value's room
 * member by member.
 */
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
    // Adding one keeps an occupied slot non-zero even for hash 0: hash 5 at position 0 gives
    // 0x0000000500000001.
    return (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint64_t>(position + 1);
}

std::uint32_t slotHash(std::uint64_t slot) { return static_cast<std::uint32_t>(slot >> 32); }
std::size_t slotPosition(std::uint64_t slot) { return static_cast<std::size_t>(slot & 0xffffffffu) - 1; }

// The smallest power of two that keeps `count` members at most half of the slots.
std::size_t slotsFor(std::size_t count) {
    // Sixteen members fit in 32 slots; seventeen need 34 and so get 64.
    std::size_t slots = 32;
    while (slots < 2 * count) slots *= 2;
    return slots;
}

}  // namespace

ValueMap::ValueMap(std::initializer_list<value_type> members) { insert(members); }

ValueMap& ValueMap::operator=(const ValueMap& other) {
    if (this == &other) return *this;
    // Copied into a map of its own first: `other` may be a member of this map.
    if (_size != 0) {
        ValueMap copy(other);
        clear();
        takeMembers(copy);
        return *this;
    }
    // A map emptied by erasing can still have an index and length bits. A stale index would hide
    // the members already copied if a later copy throws.
    clear();
    if (_capacity < other._size) moveMembersTo(allocateMembers(other._size), other._size);
    // The lengths first: should a copy throw, the members made so far are still found.
    _lengths = other._lengths;
    for (size_type i = 0; i < other._size; ++i) {
        new (_data + i) value_type(other._data[i]);
        // Counted one at a time, so after a throw only finished members get destroyed.
        ++_size;
    }
    // Members have the same positions as in `other`, so its index is valid here as it stands.
    _slots = other._slots;
    return *this;
}

ValueMap& ValueMap::operator=(ValueMap&& other) noexcept {
    if (this == &other) return *this;
    // Taken out first: `other` may be a member of this map.
    ValueMap taken(std::move(other));
    clear();
    takeMembers(taken);
    return *this;
}

ValueMap::value_type* ValueMap::allocateMembers(size_type capacity) {
    return static_cast<value_type*>(::operator new(capacity * sizeof(value_type)));
}

// `append` may already have built a new member at `fresh[_size]`; it is left alone here and
// counted by `append` afterwards.
void ValueMap::moveMembersTo(value_type* fresh, size_type capacity) noexcept {
    for (size_type i = 0; i < _size; ++i) {
        new (fresh + i) value_type(std::move(_data[i]));
        _data[i].~value_type();
    }
    releaseStorage();
    _data = fresh;
    _capacity = static_cast<std::uint32_t>(capacity);
    _inRoom = false;
}

void ValueMap::takeMembers(ValueMap& other) noexcept {
    if (!other._inRoom && other._data != nullptr) {
        // The other map's block is its own: it changes hands.
        releaseStorage();
        _data = other._data;
        _capacity = other._capacity;
        _inRoom = false;
        _size = other._size;
        other._data = nullptr;
        other._capacity = 0;
        other._size = 0;
    } else {
        // Its members sit in the room of its Value's allocation: they move one by one.
        if (_capacity < other._size) moveMembersTo(allocateMembers(other._size), other._size);
        for (size_type i = 0; i < other._size; ++i) {
            new (_data + i) value_type(std::move(other._data[i]));
            other._data[i].~value_type();
        }
        _size = other._size;
        other._size = 0;
    }
    _slots = std::move(other._slots);
    // A moved-from vector has unspecified content, and a leftover index would point at members
    // that are gone.
    other._slots.clear();
    _lengths = other._lengths;
    other._lengths = 0;
}

void ValueMap::destroyMembers() noexcept {
    for (size_type i = 0; i < _size; ++i) _data[i].~value_type();
    _size = 0;
}

// Runs no destructors, so members must be destroyed or moved out beforehand. A room is merely
// forgotten, since its memory goes with the map's own allocation.
void ValueMap::releaseStorage() noexcept {
    if (!_inRoom) ::operator delete(_data);
    _data = nullptr;
    _capacity = 0;
    _inRoom = false;
}

ValueMap& ValueMap::operator=(std::initializer_list<value_type> members) {
    clear();
    insert(members);
    return *this;
}

void ValueMap::clear() noexcept {
    destroyMembers();
    _slots.clear();
    _lengths = 0;
}

void ValueMap::reserve(size_type count) {
    if (count > _capacity) moveMembersTo(allocateMembers(count), count);
    // Reserving 20 builds a 64-slot index at once, so lookups use it even before the map passes 16
    // members.
    if (count > kIndexedFrom && _slots.size() < 2 * count) rebuildIndex(count);
}

ValueMap::size_type ValueMap::locate(std::string_view key) const {
    if (_slots.empty()) {
        if ((_lengths & lengthBit(key.size())) == 0) return kMissing;
        // A small map: the length check rules out most members before any byte is compared.
        for (size_type i = 0, n = _size; i < n; ++i) {
            const std::string& candidate = _data[i].first;
            if (candidate.size() == key.size() && std::char_traits<char>::compare(candidate.data(), key.data(), key.size()) == 0) {
                return i;
            }
        }
        return kMissing;
    }
    const std::uint32_t hash = hashOf(key);
    const size_type mask = _slots.size() - 1;
    // At least half the slots are free, so the probe reaches a zero slot if the key is missing.
    // Different hashes are told apart without touching the keys.
    for (size_type slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t held = _slots[slot];
        if (held == 0) return kMissing;
        if (slotHash(held) == hash && _data[slotPosition(held)].first == key) return slotPosition(held);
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
    return _data[at].second;
}

const Value& ValueMap::at(std::string_view key) const { return const_cast<ValueMap*>(this)->at(key); }

void ValueMap::indexLast() {
    if (_slots.empty()) {
        // First reached with seventeen members, this enters all of them, the newly counted one
        // included.
        rebuildIndex(_size);
    } else {
        indexAdd(hashOf(_data[_size - 1].first), _size - 1);
    }
}

void ValueMap::rebuildIndex(size_type capacity) {
    // Allocated before the swap, so a failed allocation leaves the previous index in use.
    std::vector<std::uint64_t> slots(slotsFor(std::max(capacity, size())), 0);
    _slots.swap(slots);
    for (size_type i = 0; i < _size; ++i) indexAdd(hashOf(_data[i].first), i);
}

void ValueMap::indexAdd(std::uint64_t hash, size_type position) {
    const size_type mask = _slots.size() - 1;
    size_type slot = static_cast<size_type>(hash) & mask;
    while (_slots[slot] != 0) slot = (slot + 1) & mask;
    _slots[slot] = slotFor(static_cast<std::uint32_t>(hash), position);
}

// The entry must exist, or the loop would not end. Hash and position are matched together, which
// tells apart keys with equal hashes.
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
        // True when the entry may stay put. With slots 5, 6 and 7 holding homes 5, 5 and 7,
        // freeing 5 moves the entry at 6 into it, then leaves 7 alone and clears 6. The second
        // form handles wrapping: with the hole at 31 and `next` at 0, home 31 moves but home 0
        // stays.
        const bool homeInRange = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (homeInRange) continue;
        _slots[hole] = held;
        hole = next;
    }
    _slots[hole] = 0;
}

ValueMap::iterator ValueMap::erase(const_iterator position) {
    const size_type at = static_cast<size_type>(position - cbegin());
    const size_type last = _size - 1;
    if (!_slots.empty()) {
        // The index is patched while both keys are still in place, because their hashes are
        // computed from them.
        indexRemove(slotOf(hashOf(_data[at].first), at));
        // The last member keeps its slot, as its hash is unchanged; only the position is
        // rewritten.
        if (at != last) _slots[slotOf(hashOf(_data[last].first), last)] = slotFor(hashOf(_data[last].first), at);
    }
    // Erasing B from A, B, C, D puts D at position 1, where the returned iterator points; erasing
    // D itself returns `end()`.
    if (at != last) _data[at] = std::move(_data[last]);
    _data[last].~value_type();
    --_size;
    return begin() + static_cast<difference_type>(at);
}

ValueMap::size_type ValueMap::erase(std::string_view key) {
    const size_type at = locate(key);
    if (at == kMissing) return 0;
    erase(cbegin() + static_cast<difference_type>(at));
    return 1;
}

void ValueMap::swap(ValueMap& other) noexcept {
    if (this == &other) return;
    if (_inRoom || other._inRoom) {
        // A room stays with its allocation: the members move through a third map instead.
        ValueMap held(std::move(*this));
        // Each call fills a map that the step before has just emptied, as `takeMembers` requires.
        takeMembers(other);
        other.takeMembers(held);
        return;
    }
    std::swap(_data, other._data);
    std::swap(_size, other._size);
    std::swap(_capacity, other._capacity);
    _slots.swap(other._slots);
    std::swap(_lengths, other._lengths);
}

bool ValueMap::operator==(const ValueMap& other) const {
    if (size() != other.size()) return false;
    // Keys are unique, so with equal sizes, finding each member in `other` also rules out extra
    // keys there.
    for (const value_type& member : *this) {
        const size_type at = other.locate(member.first);
        if (at == kMissing || !(other._data[at].second == member.second)) return false;
    }
    return true;
}

}  // namespace engine
