// The property-list codec. Two kinds of input, chosen by the first byte:
//  - even: the bytes are a property-list file. Whatever reads must write and read back equal.
//  - odd:  the bytes describe a value (maps, lists, texts, numbers, flags, any nesting). Its
//          written text must read back, equal to the value as the writer documents it (NONE
//          left out, floats as reals, NULs left out of texts, nesting beyond the limit emptied).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "engine/io/Plist.h"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

Value build(fuzz::Reader& in, int depth) {
    if (depth > 200) return Value(1);
    switch (in.byte() % 8) {
        case 0: return Value(static_cast<int>(in.byte() | (in.byte() << 8) | (in.byte() << 16) | (in.byte() << 24)));
        case 1: {
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(in.byte()) << (8 * i);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return Value(d);
        }
        case 2: return Value(in.byte() % 2 == 0);
        case 3: return Value(in.text());
        case 4: {
            ValueVector vector;
            const int count = in.byte() % 5;
            for (int i = 0; i < count && !in.empty(); ++i) vector.push_back(build(in, depth + 1));
            return Value(std::move(vector));
        }
        case 5:
        case 6: {
            ValueMap map;
            const int count = in.byte() % 5;
            for (int i = 0; i < count && !in.empty(); ++i) {
                std::string key = in.text();
                map[key] = build(in, depth + 1);
            }
            return Value(std::move(map));
        }
        default: return Value();
    }
}

std::string withoutNul(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

bool tooDeep(const Value& value, int depth) {
    return (value.getType() == Value::Type::MAP || value.getType() == Value::Type::VECTOR) &&
           depth >= engine::Plist::kMaxDepth;
}

// The value as the writer's rules make it; `depth` counts the containers around it.
Value expected(const Value& value, int depth) {
    switch (value.getType()) {
        case Value::Type::STRING: return Value(withoutNul(value.asString()));
        case Value::Type::FLOAT: return Value(static_cast<double>(value.asFloat()));
        case Value::Type::VECTOR: {
            ValueVector out;
            for (const Value& item : value.asValueVector()) {
                if (!item.isNull() && !tooDeep(item, depth + 1)) out.push_back(expected(item, depth + 1));
            }
            return Value(std::move(out));
        }
        case Value::Type::MAP: {
            ValueMap out;
            {
                // A key without NUL wins over one that equals it once NULs are left out; of
                // those, the first in sorted order.
                for (const auto& entry : value.asValueMap()) {
                    if (!entry.second.isNull() && !tooDeep(entry.second, depth + 1) &&
                        entry.first.find('\0') == std::string::npos) {
                        out[entry.first] = expected(entry.second, depth + 1);
                    }
                }
                std::vector<const ValueMap::value_type*> withNul;
                for (const auto& entry : value.asValueMap()) {
                    if (!entry.second.isNull() && !tooDeep(entry.second, depth + 1) &&
                        entry.first.find('\0') != std::string::npos) {
                        withNul.push_back(&entry);
                    }
                }
                std::sort(withNul.begin(), withNul.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
                for (const auto* entry : withNul) {
                    const std::string key = withoutNul(entry->first);
                    if (out.count(key) == 0) out[key] = expected(entry->second, depth + 1);
                }
            }
            return Value(std::move(out));
        }
        default: return value;
    }
}

// NaN never equals itself; reals are compared by their bits instead.
bool same(const Value& a, const Value& b) {
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Value::Type::DOUBLE: {
            const double x = a.asDouble(), y = b.asDouble();
            return (std::isnan(x) && std::isnan(y)) || x == y;
        }
        case Value::Type::VECTOR: {
            const ValueVector& x = a.asValueVector();
            const ValueVector& y = b.asValueVector();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i) {
                if (!same(x[i], y[i])) return false;
            }
            return true;
        }
        case Value::Type::MAP: {
            const ValueMap& x = a.asValueMap();
            const ValueMap& y = b.asValueMap();
            if (x.size() != y.size()) return false;
            for (const auto& entry : x) {
                auto found = y.find(entry.first);
                if (found == y.end() || !same(entry.second, found->second)) return false;
            }
            return true;
        }
        default: return a == b;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    if (size == 0) return 0;
    std::string error;
    if (data[0] % 2 == 0) {
        Value root;
        if (!engine::Plist::parse(reinterpret_cast<const char*>(data) + 1, size - 1, root, error)) return 0;
        const std::string written = engine::Plist::write(root);
        Value again;
        FUZZ_CHECK(engine::Plist::parse(written.data(), written.size(), again, error));
        FUZZ_CHECK(same(expected(root, 0), again));
        return 0;
    }
    fuzz::Reader in(data + 1, size - 1);
    Value root = build(in, 0);
    if (root.getType() != Value::Type::MAP && root.getType() != Value::Type::VECTOR) {
        ValueVector wrapped{root};
        root = Value(std::move(wrapped));
    }
    const std::string written = engine::Plist::write(root);
    Value back;
    const bool readBack = engine::Plist::parse(written.data(), written.size(), back, error);
    if (!readBack && std::getenv("PENNIVO_FUZZ_LOG")) std::fprintf(stderr, "%s\n%s\n", error.c_str(), written.c_str());
    FUZZ_CHECK(readBack);
    const bool equal = same(expected(root, 0), back);
    if (!equal && std::getenv("PENNIVO_FUZZ_LOG")) std::fprintf(stderr, "%s\n", written.c_str());
    FUZZ_CHECK(equal);
    return 0;
}
