#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <tuple>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Value;
class ValueMap;
using ValueVector = std::vector<Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

/// A generic value: nothing, an integer, a float, a double, a flag, a text, a vector or a map.
/// Conversions never assert: a number reads as text and back, `asInt` of a double truncates,
/// and `asValueMap`/`asValueVector` of another type give an empty container. An integer
/// beyond 32 bits is kept as a DOUBLE, never wrapped.
class Value {
public:
    enum class Type : std::uint8_t { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value() noexcept = default;
    Value(int v) noexcept : _type(Type::INTEGER) { _field.intVal = v; }
    Value(unsigned int v);
    Value(long v);
    Value(long long v);
    Value(float v) noexcept : _type(Type::FLOAT) { _field.floatVal = v; }
    Value(double v) noexcept : _type(Type::DOUBLE) { _field.doubleVal = v; }
    Value(bool v) noexcept : _type(Type::BOOLEAN) { _field.boolVal = v; }
    Value(const char* v);
    Value(const std::string& v);
    Value(std::string&& v);
    /// A text of `length` bytes (NUL bytes included).
    Value(const char* text, std::size_t length);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }
    /// True for INTEGER, FLOAT and DOUBLE.
    bool isNumber() const { return _type == Type::INTEGER || _type == Type::FLOAT || _type == Type::DOUBLE; }

    /// Integer value; a real truncates toward zero, a text is parsed (0 when not a number), a flag is 0/1.
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    /// A flag; a number is true when non-zero, a text is false for "", "0" and "false".
    bool asBool() const;
    /// Text; numbers print in the shortest form that reads back exactly, flags as "true"/"false",
    /// nothing, vectors and maps as "".
    std::string asString() const;

    /// The vector held, or an empty vector when this is not a vector.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    /// The map held, or an empty map when this is not a map.
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;

    /// A readable dump, for logs and test messages.
    std::string getDescription() const;

    /// An empty map with room for `count` members in the same allocation as the map itself, so
    /// that a map of known size costs one allocation (it moves its members out to a block of
    /// their own only if it grows past that room).
    static Value mapWithRoom(std::size_t count);

private:
    static ValueMap* newMap(std::size_t room);
    static void deleteMap(ValueMap* map) noexcept;

    void reset();
    void releaseContainer();
    void copyFrom(const Value& other);
    void moveFrom(Value&& other);
    // Makes this empty value the text of `length` bytes at `text`.
    void setText(const char* text, std::size_t length);
    std::string_view text() const noexcept {
        return _shortLength == kLongText ? std::string_view(_field.longText.data, _field.longText.size)
                                         : std::string_view(_field.shortText, _shortLength);
    }
    // The text, followed by a NUL.
    const char* textData() const noexcept { return _shortLength == kLongText ? _field.longText.data : _field.shortText; }

    // A text this long or shorter sits in the slot itself; a longer one in a block of its own.
    static constexpr std::size_t kShortText = 15;
    static constexpr std::uint8_t kLongText = 0xff;

    // One slot for whichever kind is held (a value is 24 bytes, not one field per kind): a
    // short text lives in the slot, a longer one and a vector or map behind a pointer, so a
    // reference to a vector or map stays valid while the value holding it moves, and moving a
    // value copies its bytes.
    union Storage {
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        struct {
            char* data;
            std::size_t size;
        } longText;
        char shortText[kShortText + 1];
        ValueVector* vector;
        ValueMap* map;
        Storage() noexcept : doubleVal(0) {}
    };

    Type _type = Type::NONE;
    // The length of a text in the slot, or kLongText for a text in a block of its own.
    std::uint8_t _shortLength = 0;
    Storage _field;
};

/// Text keys to values, with the lookups, insertions and iteration of a hash map. The members
/// sit side by side in one array (a parsed page makes one block per map, not one per member);
/// a map of more than `kIndexedFrom` members also keeps a hash index, so lookups and
/// insertions stay constant time when it grows large. Iteration order is not meaningful.
///
/// Unlike a node-based map, adding a member may move the others: a reference or iterator into
/// the map is valid until the next insertion, or until the erasure of that member or of the
/// member that iterates last (erasing moves the last member into the freed place, so
/// `it = map.erase(it)` visits every remaining member once). A map held in a Value stays where
/// it is when the Value moves. Moving or swapping a map whose members sit in the room of its
/// Value's allocation (`Value::mapWithRoom`, a copied map) moves the members one by one into a
/// block of their own, so iterators into such a map do not follow it.
class ValueMap {
public:
    using key_type = std::string;
    using mapped_type = Value;
    using value_type = std::pair<std::string, Value>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    /// Maps up to this size are searched member by member; larger ones through the index.
    static constexpr size_type kIndexedFrom = 16;

    ValueMap() noexcept = default;
    ValueMap(std::initializer_list<value_type> members);
    template <class InputIt>
    ValueMap(InputIt first, InputIt last) {
        insert(first, last);
    }
    ValueMap(const ValueMap& other) { *this = other; }
    ValueMap(ValueMap&& other) noexcept { takeMembers(other); }
    ValueMap& operator=(const ValueMap& other);
    ValueMap& operator=(ValueMap&& other) noexcept;
    ValueMap& operator=(std::initializer_list<value_type> members);
    ~ValueMap() {
        destroyMembers();
        releaseStorage();
    }

    iterator begin() noexcept { return _data; }
    iterator end() noexcept { return _data + _size; }
    const_iterator begin() const noexcept { return _data; }
    const_iterator end() const noexcept { return _data + _size; }
    const_iterator cbegin() const noexcept { return _data; }
    const_iterator cend() const noexcept { return _data + _size; }

    bool empty() const noexcept { return _size == 0; }
    size_type size() const noexcept { return _size; }
    void clear() noexcept;
    /// Room for `count` members without moving them again (and an index sized for them).
    void reserve(size_type count);

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    size_type count(std::string_view key) const { return locate(key) == kMissing ? 0 : 1; }
    /// The value of `key`; throws std::out_of_range when it is missing.
    Value& at(std::string_view key);
    const Value& at(std::string_view key) const;
    /// The value of `key`, added as the empty value when missing.
    Value& operator[](const std::string& key) { return try_emplace(key).first->second; }
    Value& operator[](std::string&& key) { return try_emplace(std::move(key)).first->second; }

    std::pair<iterator, bool> insert(const value_type& member) { return try_emplace(member.first, member.second); }
    std::pair<iterator, bool> insert(value_type&& member) {
        return try_emplace(std::move(member.first), std::move(member.second));
    }
    template <class InputIt>
    void insert(InputIt first, InputIt last) {
        for (; first != last; ++first) insert(value_type(*first));
    }
    void insert(std::initializer_list<value_type> members) { insert(members.begin(), members.end()); }
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) {
        return insert(value_type(std::forward<Args>(args)...));
    }
    /// Adds `key` with a value made of `args` unless it is present (then nothing is made).
    template <class K, class... Args>
    std::pair<iterator, bool> try_emplace(K&& key, Args&&... args) {
        size_type at = locateFast(key);
        if (at != kMissing) return {begin() + static_cast<difference_type>(at), false};
        return {append(std::forward<K>(key), std::forward<Args>(args)...), true};
    }
    template <class K, class M>
    std::pair<iterator, bool> insert_or_assign(K&& key, M&& value) {
        size_type at = locateFast(key);
        if (at != kMissing) {
            _data[at].second = std::forward<M>(value);
            return {begin() + static_cast<difference_type>(at), false};
        }
        return {append(std::forward<K>(key), std::forward<M>(value)), true};
    }

    /// Removes the member at `position`; returns the iterator to visit next.
    iterator erase(const_iterator position);
    size_type erase(std::string_view key);
    void swap(ValueMap& other) noexcept;

    /// Same keys with equal values, in any order.
    bool operator==(const ValueMap& other) const;
    bool operator!=(const ValueMap& other) const { return !(*this == other); }

private:
    friend class Value;
    static constexpr size_type kMissing = static_cast<size_type>(-1);

    // A map whose first `capacity` members go into `room`, which belongs to the allocation
    // holding the map (made by Value) and is not freed by it.
    ValueMap(value_type* room, size_type capacity) noexcept
        : _data(room), _capacity(static_cast<std::uint32_t>(capacity)), _inRoom(true) {}

    size_type locate(std::string_view key) const;
    // `locate`, with a small map's common answer (no key of that length) found without a call.
    size_type locateFast(std::string_view key) const {
        if (_slots.empty() && (_lengths & lengthBit(key.size())) == 0) return kMissing;
        return locate(key);
    }
    // Adds a member known to be missing, its key and value made in place. When the members
    // must move, the new one is made first, so arguments that refer to a member stay valid.
    template <class K, class... Args>
    iterator append(K&& key, Args&&... args) {
        if (!_slots.empty() && 2 * (_size + 1) > _slots.size()) rebuildIndex(_size + 1);
        if (_size == _capacity) {
            const size_type capacity = _capacity < 4 ? 4 : 2 * static_cast<size_type>(_capacity);
            value_type* fresh = allocateMembers(capacity);
            try {
                new (fresh + _size) value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                               std::forward_as_tuple(std::forward<Args>(args)...));
            } catch (...) {
                ::operator delete(fresh);
                throw;
            }
            moveMembersTo(fresh, capacity);
        } else {
            new (_data + _size) value_type(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                           std::forward_as_tuple(std::forward<Args>(args)...));
        }
        ++_size;
        _lengths |= lengthBit(_data[_size - 1].first.size());
        if (!_slots.empty() || _size > kIndexedFrom) indexLast();
        return _data + (_size - 1);
    }
    static value_type* allocateMembers(size_type capacity);
    // Moves the members into `fresh` (room for `capacity`) and lets the old block go.
    void moveMembersTo(value_type* fresh, size_type capacity) noexcept;
    // Takes the members, index and lengths of `other`, leaving it empty; this map is empty.
    void takeMembers(ValueMap& other) noexcept;
    void destroyMembers() noexcept;
    void releaseStorage() noexcept;
    // Enters the last member into the index, or builds the index once the map has grown past
    // `kIndexedFrom` (should that fail, the map stays correct, searched member by member).
    void indexLast();
    void rebuildIndex(size_type capacity);
    void indexAdd(std::uint64_t hash, size_type position);
    size_type slotOf(std::uint64_t hash, size_type position) const;
    void indexRemove(size_type slot);

    // The members, `_size` of them in a block of `_capacity`; the block is the map's own unless
    // `_inRoom`.
    value_type* _data = nullptr;
    std::uint32_t _size = 0;
    std::uint32_t _capacity = 0;
    bool _inRoom = false;
    // Open addressing with linear probing, empty or a power of two long, at most half full.
    // A slot holds the key's hash in its upper 32 bits and the member's position plus one in
    // its lower 32 bits (0: free).
    std::vector<std::uint64_t> _slots;
    // One bit per key length (modulo 64) that has been added since the map was last empty:
    // most lookups of a missing key in a small map end here without a comparison.
    std::uint64_t _lengths = 0;
    static std::uint64_t lengthBit(size_type length) { return std::uint64_t{1} << (length & 63); }
};

inline void swap(ValueMap& a, ValueMap& b) noexcept { a.swap(b); }

// Moving, assigning by move and destroying are on every path that builds or drops values:
// they are inline.
inline Value::Value(Value&& other) noexcept { moveFrom(std::move(other)); }
inline Value::~Value() { reset(); }

inline Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) return *this;
    if (_type == Type::VECTOR || _type == Type::MAP) {
        // `other` may live inside the container held here: take it out before letting go.
        Value taken(std::move(other));
        reset();
        moveFrom(std::move(taken));
    } else {
        reset();
        moveFrom(std::move(other));
    }
    return *this;
}

inline void Value::reset() {
    if (_type == Type::STRING) {
        if (_shortLength == kLongText) delete[] _field.longText.data;
    } else if (_type == Type::VECTOR || _type == Type::MAP) {
        releaseContainer();
    }
    _type = Type::NONE;
    _shortLength = 0;
    _field.doubleVal = 0;
}

// Takes an empty value (type NONE, nothing held), as `copyFrom` does. Whatever is held lies in
// the slot or behind a pointer in it: the bytes move, and `other` is left empty.
inline void Value::moveFrom(Value&& other) {
    _field = other._field;
    _type = other._type;
    _shortLength = other._shortLength;
    other._type = Type::NONE;
    other._shortLength = 0;
    other._field.doubleVal = 0;
}

/// Reads `key` of `map`: the value, or Value::Null when missing.
const Value& valueForKey(const ValueMap& map, const std::string& key);

}  // namespace engine
