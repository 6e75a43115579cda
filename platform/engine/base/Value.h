#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

/// A generic value: nothing, an integer, a float, a double, a flag, a text, a vector or a map.
/// Conversions never assert: a number reads as text and back, `asInt` of a double truncates,
/// and `asValueMap`/`asValueVector` of another type give an empty container. An integer
/// beyond 32 bits is kept as a DOUBLE, never wrapped.
class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value();
    Value(int v);
    Value(unsigned int v);
    Value(long v);
    Value(long long v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(const std::string& v);
    Value(std::string&& v);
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

private:
    void reset();
    void copyFrom(const Value& other);
    void moveFrom(Value&& other);

    // One slot for whichever kind is held (a value is 40 bytes, not one field per kind):
    // the text lives in the slot, a vector or map behind a pointer, so a reference to
    // either stays valid while the value holding it moves.
    union Storage {
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string text;
        ValueVector* vector;
        ValueMap* map;
        Storage() : doubleVal(0) {}
        ~Storage() {}
    };

    Type _type = Type::NONE;
    Storage _field;
};

/// Reads `key` of `map`: the value, or Value::Null when missing.
const Value& valueForKey(const ValueMap& map, const std::string& key);

}  // namespace engine
