#include "STValueMapFromJSON.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "rapidjson/error/en.h"

namespace {

// The parser's own stack starts at this many bytes (it grows as needed).
const size_t kParseStackCapacity = 1024;

}  // namespace

const int STValueMapFromJSON::kMaxDepth = 512;

engine::Value STValueMapFromJSON::parseValueFromJsonValue(const rapidjson::Value& value) { return convert(value, 0); }

engine::ValueMap STValueMapFromJSON::getValueMapFromJsonString(const std::string& json) {
    rapidjson::Document document(nullptr, kParseStackCapacity);
    // Iterative parsing gives the same document as the recursive parser without using the
    // call stack for nesting.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError()) {
        engine::log("GetParseError: %s\n", rapidjson::GetParseError_En(document.GetParseError()));
        return engine::ValueMap();
    }
    if (!document.IsObject()) return engine::ValueMap();
    // Moved out of the converted value, not copied: a copy would build the whole tree twice.
    engine::Value root = convert(document, 0);
    return std::move(root.asValueMap());
}

engine::ValueMap STValueMapFromJSON::getValueMapFromJsonFile(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(path);
    std::string text = fullPath.empty() ? std::string() : files->getStringFromFile(fullPath);
    return getValueMapFromJsonString(text);
}

engine::Value STValueMapFromJSON::convert(const rapidjson::Value& value, int depth) {
    if (value.IsFalse()) return engine::Value(false);
    if (value.IsTrue()) return engine::Value(true);
    if (value.IsString()) return engine::Value(std::string(value.GetString()));  // stops at a NUL
    if (value.IsNumber()) {
        if (value.IsDouble()) return engine::Value(value.GetDouble());
        if (value.IsUint()) {
            unsigned int u = value.GetUint();
            if (u <= static_cast<unsigned int>(INT_MAX)) return engine::Value(static_cast<int>(u));
            return engine::Value(static_cast<double>(u));
        }
        if (value.IsInt()) return engine::Value(value.GetInt());
        if (value.IsInt64()) return engine::Value(static_cast<double>(value.GetInt64()));
        if (value.IsUint64()) return engine::Value(static_cast<double>(value.GetUint64()));
        return engine::Value(value.GetDouble());
    }
    if (value.IsObject() || value.IsArray()) {
        if (depth >= kMaxDepth) {
            engine::log("json: nesting deeper than %i levels is dropped", kMaxDepth);
            return engine::Value();
        }
        if (value.IsObject()) {
            engine::ValueMap map;
            map.reserve(value.MemberCount());
            for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
                // A repeated name keeps its last value.
                map.insert_or_assign(std::string(member->name.GetString()), convert(member->value, depth + 1));
            }
            return engine::Value(std::move(map));
        }
        engine::ValueVector vector;
        vector.reserve(value.Size());
        for (const auto& element : value.GetArray()) vector.push_back(convert(element, depth + 1));
        return engine::Value(std::move(vector));
    }
    return engine::Value();
}
