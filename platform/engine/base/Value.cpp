/*
 * Implements a tagged slot that holds a scalar or short text directly, and a longer text, a vector
 * or a map through a pointer it owns. Copying is deep, while a move hands over the bytes of the
 * slot. Maps come from `newMap`, which puts the room for members behind the map object, so they
 * must go back through `deleteMap`. Conversions switch on the type and fall back to zero, false or
 * something empty for the kinds they do not cover, so callers need not check the type first.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

namespace engine {

const Value Value::Null;

namespace {

// Shortest "%.Ng" text that parses back to exactly the same double.
std::string formatReal(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buf[64];
    // Seventeen significant digits identify any finite double, so the loop ends with an exact
    // text: 0.1 stops at one digit, 1.0/3 at sixteen, and 100.0 at one, as "1e+02".
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// The round trip is tested as a float, where nine digits suffice: 0.1f gives "0.1", though its
// value widened to double would need far more digits.
std::string formatFloat(float v) {
    if (!std::isfinite(v)) return formatReal(v);
    char buf[64];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

double parseReal(const char* begin) {
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    // Text after a leading number is ignored, so "12px" gives 12, while "px" gives 0.
    if (end == begin) return 0.0;
    return v;
}

int truncateToInt(double v) {
    if (!std::isfinite(v)) return 0;
    // Converting a double outside the int range is undefined behaviour, so it is clamped first:
    // 3e9 gives 2147483647.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// One vector per thread serves these mismatched accesses and is cleared on every call. What a
// caller writes into it is gone at the next call, and two such references name the same object.
ValueVector& scratchVector() {
    thread_local ValueVector empty;
    empty.clear();
    return empty;
}

ValueMap& scratchMap() {
    thread_local ValueMap empty;
    empty.clear();
    return empty;
}

const ValueVector kEmptyVector;
const ValueMap kEmptyMap;

}  // namespace

Value::Value(unsigned int v) : Value(static_cast<long long>(v)) {}
Value::Value(long v) : Value(static_cast<long long>(v)) {}
Value::Value(long long v) {
    // Beyond 32 bits the magnitude is kept as a real instead of wrapping (as plists read them).
    if (v >= INT_MIN && v <= INT_MAX) {
        _type = Type::INTEGER;
        _field.intVal = static_cast<int>(v);
    } else {
        _type = Type::DOUBLE;
        _field.doubleVal = static_cast<double>(v);
    }
}
// A null pointer becomes an empty text, not a NONE value.
Value::Value(const char* v) { setText(v ? v : "", v ? std::strlen(v) : 0); }
Value::Value(const std::string& v) { setText(v.data(), v.size()); }
Value::Value(std::string&& v) { setText(v.data(), v.size()); }
Value::Value(const char* text, std::size_t length) { setText(text, length); }

// Old content is not released here, so the value must hold nothing yet. Fifteen bytes still fit
// the slot, with the NUL as the sixteenth; sixteen bytes take a block. Both forms end in a NUL
// because number parsing reads them through `textData`.
void Value::setText(const char* text, std::size_t length) {
    if (length <= kShortText) {
        std::memcpy(_field.shortText, text, length);
        _field.shortText[length] = '\0';
        _shortLength = static_cast<std::uint8_t>(length);
    } else {
        char* data = new char[length + 1];
        std::memcpy(data, text, length);
        data[length] = '\0';
        _field.longText.data = data;
        _field.longText.size = length;
        _shortLength = kLongText;
    }
    _type = Type::STRING;
}
Value::Value(const ValueVector& v) : _type(Type::VECTOR) { _field.vector = new ValueVector(v); }
Value::Value(ValueVector&& v) : _type(Type::VECTOR) { _field.vector = new ValueVector(std::move(v)); }
Value::Value(const ValueMap& v) {
    ValueMap* map = newMap(v.size());
    // No destructor runs for a constructor that throws, so the partly filled map has to be freed
    // here.
    try {
        *map = v;
    } catch (...) {
        deleteMap(map);
        throw;
    }
    _field.map = map;
    _type = Type::MAP;
}
Value::Value(ValueMap&& v) {
    // A map with a block of its own hands it over; one whose members sit in a room moves them.
    _field.map = newMap(v._inRoom ? v.size() : 0);
    _field.map->takeMembers(v);
    _type = Type::MAP;
}

Value Value::mapWithRoom(std::size_t count) {
    Value made;
    made._field.map = newMap(count);
    made._type = Type::MAP;
    return made;
}

// The map and the room for its first members in one allocation: a map of known size, as a
// parsed object or a copy, costs one allocation and its members sit right after it.
ValueMap* Value::newMap(std::size_t room) {
    static_assert(sizeof(ValueMap) % alignof(ValueMap::value_type) == 0, "members follow the map");
    void* block = ::operator new(sizeof(ValueMap) + room * sizeof(ValueMap::value_type));
    auto* members = reinterpret_cast<ValueMap::value_type*>(static_cast<char*>(block) + sizeof(ValueMap));
    // A room of zero still marks the map as being in a room, with capacity 0, so its first member
    // goes to a separate block.
    return new (block) ValueMap(room ? members : nullptr, room);
}

void Value::deleteMap(ValueMap* map) noexcept {
    // The block came from `::operator new` and may be longer than a ValueMap, so the map is
    // destroyed by hand before the memory is returned. Its destructor frees the separate member
    // block if the map has outgrown its room.
    map->~ValueMap();
    ::operator delete(map);
}
Value::Value(const Value& other) { copyFrom(other); }

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: `other` may live inside this value's own container.
        Value copy(other);
        // The old content is dropped only after the copy has succeeded, so a throw leaves this
        // value unchanged.
        reset();
        moveFrom(std::move(copy));
    }
    return *this;
}

// Deletes the vector or map held (out of line: it destroys the values inside in turn).
void Value::releaseContainer() {
    if (_type == Type::VECTOR) {
        delete _field.vector;
    } else {
        deleteMap(_field.map);
    }
}

// Takes an empty value (type NONE, nothing held); the type is set once the content is in place,
// so a copy that throws leaves an empty value behind.
void Value::copyFrom(const Value& other) {
    switch (other._type) {
        case Type::STRING: {
            const std::string_view text = other.text();
            setText(text.data(), text.size());
            break;
        }
        case Type::VECTOR: _field.vector = new ValueVector(*other._field.vector); break;
        case Type::MAP: {
            // The map constructor gives the copy a room of the right size. Its pointer is then
            // taken over, and setting NONE keeps the temporary's destructor from freeing it.
            Value copy(*other._field.map);
            _field.map = copy._field.map;
            copy._type = Type::NONE;
            break;
        }
        default: _field.doubleVal = other._field.doubleVal; break;  // the widest scalar
    }
    _type = other._type;
}

bool Value::operator==(const Value& other) const {
    // Kinds must match, so integer 1 and double 1.0 differ. A NaN equals nothing, itself included.
    if (_type != other._type) return false;
    switch (_type) {
        case Type::NONE: return true;
        case Type::INTEGER: return _field.intVal == other._field.intVal;
        case Type::FLOAT: return _field.floatVal == other._field.floatVal;
        case Type::DOUBLE: return _field.doubleVal == other._field.doubleVal;
        case Type::BOOLEAN: return _field.boolVal == other._field.boolVal;
        case Type::STRING: return text() == other.text();
        case Type::VECTOR: return *_field.vector == *other._field.vector;
        case Type::MAP: return *_field.map == *other._field.map;
    }
    return false;
}

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER: return _field.intVal;
        case Type::FLOAT: return truncateToInt(_field.floatVal);
        case Type::DOUBLE: return truncateToInt(_field.doubleVal);
        case Type::BOOLEAN: return _field.boolVal ? 1 : 0;
        case Type::STRING: return truncateToInt(parseReal(textData()));
        default: return 0;
    }
}

// Rounding to float comes last, so the integer 16777217 gives 16777216.
float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (_type) {
        case Type::INTEGER: return _field.intVal;
        case Type::FLOAT: return _field.floatVal;
        case Type::DOUBLE: return _field.doubleVal;
        case Type::BOOLEAN: return _field.boolVal ? 1.0 : 0.0;
        case Type::STRING: return parseReal(textData());
        default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::INTEGER: return _field.intVal != 0;
        case Type::FLOAT: return _field.floatVal != 0.f;
        case Type::DOUBLE: return _field.doubleVal != 0.0;
        case Type::BOOLEAN: return _field.boolVal;
        case Type::STRING: {
            // The text is compared, not parsed: "0.0" and "False" both read as true.
            const std::string_view t = text();
            return !(t.empty() || t == "0" || t == "false");
        }
        default: return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::INTEGER: return std::to_string(_field.intVal);
        case Type::FLOAT: return formatFloat(_field.floatVal);
        case Type::DOUBLE: return formatReal(_field.doubleVal);
        case Type::BOOLEAN: return _field.boolVal ? "true" : "false";
        case Type::STRING: return std::string(text());
        default: return std::string();
    }
}

ValueVector& Value::asValueVector() { return _type == Type::VECTOR ? *_field.vector : scratchVector(); }
const ValueVector& Value::asValueVector() const { return _type == Type::VECTOR ? *_field.vector : kEmptyVector; }
ValueMap& Value::asValueMap() { return _type == Type::MAP ? *_field.map : scratchMap(); }
const ValueMap& Value::asValueMap() const { return _type == Type::MAP ? *_field.map : kEmptyMap; }

// Containers recurse into their elements, and map members appear in array order. Quotes inside a
// text are not escaped, so the dump cannot always be parsed back.
std::string Value::getDescription() const {
    std::ostringstream out;
    switch (_type) {
        case Type::NONE: out << "null"; break;
        case Type::STRING: out << '"' << text() << '"'; break;
        case Type::VECTOR: {
            out << '[';
            bool first = true;
            for (const Value& v : *_field.vector) {
                if (!first) out << ", ";
                first = false;
                out << v.getDescription();
            }
            out << ']';
            break;
        }
        case Type::MAP: {
            out << '{';
            bool first = true;
            for (const auto& kv : *_field.map) {
                if (!first) out << ", ";
                first = false;
                out << '"' << kv.first << "\": " << kv.second.getDescription();
            }
            out << '}';
            break;
        }
        default: out << asString(); break;
    }
    return out.str();
}

// The result refers into `map`, so it is subject to the map's rules for moved members, or to the
// shared Null when the key is missing.
const Value& valueForKey(const ValueMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

}  // namespace engine
