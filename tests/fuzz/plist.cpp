// The property-list codec. Two kinds of input, chosen by the first byte:
//  - even: the bytes are a property-list file. Whatever reads must write and read back equal.
//  - odd:  the bytes describe a value (maps, lists, texts, numbers, flags, any nesting). Its
//          written text must read back, equal to the value as the writer documents it (NONE
//          left out, floats as reals, NULs left out of texts, nesting beyond the limit emptied).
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
        FUZZ_CHECK(fuzz::sameValue(fuzz::plistAsWritten(root), again));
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
    const bool equal = fuzz::sameValue(fuzz::plistAsWritten(root), back);
    if (!equal && std::getenv("PENNIVO_FUZZ_LOG")) std::fprintf(stderr, "%s\n", written.c_str());
    FUZZ_CHECK(equal);
    return 0;
}
