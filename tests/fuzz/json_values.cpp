// JSON to values: any bytes convert without harm, the same way every time, never deeper than
// the conversion's nesting limit, and texts never carry a NUL.
#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "STValueMapFromJSON.h"

namespace {

int depthOf(const engine::Value& value) {
    // Iterative, so a deep value cannot exhaust the checker's own stack.
    int deepest = 0;
    std::vector<std::pair<const engine::Value*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (current->getType() == engine::Value::Type::MAP) {
            for (const auto& entry : current->asValueMap()) pending.push_back({&entry.second, depth + 1});
        } else if (current->getType() == engine::Value::Type::VECTOR) {
            for (const auto& element : current->asValueVector()) pending.push_back({&element, depth + 1});
        } else if (current->getType() == engine::Value::Type::STRING) {
            FUZZ_CHECK(current->asString().find('\0') == std::string::npos);
        }
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::ValueMap first = STValueMapFromJSON::getValueMapFromJsonString(text);
    const engine::ValueMap second = STValueMapFromJSON::getValueMapFromJsonString(text);
    FUZZ_CHECK(engine::Value(first) == engine::Value(second));
    FUZZ_CHECK(depthOf(engine::Value(first)) <= STValueMapFromJSON::kMaxDepth + 1);
    return 0;
}
