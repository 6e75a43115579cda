// JSON to values along the path the list pages take: the bytes are a page's answer, read by
// `readListPage` as the list workers read it (values built straight from the reader, in place);
// the page's entries then go into a cache file the way the lists write theirs and are read back
// through the same file utilities. The document parser's way (`parseValueFromJsonValue`, which
// other answers take) is run beside it.
//
// Invariants: any bytes convert without harm and the same way every time; nothing is nested
// deeper than the conversion's limit and no text carries a NUL; a page whose answer the document
// parser reads as an object with one "data" array gives the same entries both ways; reading a
// whole text into a map (`getValueMapFromJsonString`) gives what converting the document's root
// gives (one rule for both, byte order marks included); the cache file reads back as the
// property-list writer's rules make the entries.
#include <algorithm>
#include <vector>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "ListPage.h"
#include "STValueMapFromJSON.h"
#include "engine/io/FileUtils.h"

namespace {

// Parser stack start size of the list workers.
constexpr size_t kParseStackCapacity = 1024;

int depthOf(const engine::Value& value) {
    // Iterative, so a deep value cannot exhaust the checker's own stack.
    int deepest = 0;
    std::vector<std::pair<const engine::Value*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (current->getType() == engine::Value::Type::MAP) {
            for (const auto& entry : current->asValueMap()) {
                FUZZ_CHECK(entry.first.find('\0') == std::string::npos);
                pending.push_back({&entry.second, depth + 1});
            }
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
    const std::string body(reinterpret_cast<const char*>(data), size);

    // As a list worker reads a page.
    const ListPage page = readListPage(body);
    FUZZ_CHECK(fuzz::sameValue(engine::Value(page.entries), engine::Value(readListPage(body).entries)));
    FUZZ_CHECK(page.hasData || page.entries.empty());
    for (const engine::Value& entry : page.entries) {
        FUZZ_CHECK(depthOf(entry) <= STValueMapFromJSON::kMaxDepth);
    }

    // As the other answers are read: a document first, then converted value by value.
    rapidjson::Document document(nullptr, kParseStackCapacity);
    document.Parse<rapidjson::kParseIterativeFlag>(body.c_str(), body.size());
    engine::Value root;
    if (!document.HasParseError()) {
        root = STValueMapFromJSON::parseValueFromJsonValue(document);
        FUZZ_CHECK(fuzz::sameValue(root, STValueMapFromJSON::parseValueFromJsonValue(document)));
        FUZZ_CHECK(depthOf(root) <= STValueMapFromJSON::kMaxDepth);
        if (document.IsObject()) {
            int dataMembers = 0;
            for (const auto& member : document.GetObject()) {
                if (member.name == "data") ++dataMembers;
            }
            auto data = document.FindMember("data");
            if (dataMembers == 1 && data->value.IsArray()) {
                engine::ValueVector entries;
                for (const auto& entry : data->value.GetArray()) {
                    entries.push_back(STValueMapFromJSON::parseValueFromJsonValue(entry));
                }
                FUZZ_CHECK(page.hasData);
                FUZZ_CHECK(fuzz::sameValue(engine::Value(page.entries), engine::Value(entries)));
            }
        }
    }

    // The whole text into a map reads by the same rule.
    const engine::ValueMap map = STValueMapFromJSON::getValueMapFromJsonString(body);
    const engine::ValueMap fromDocument =
        root.getType() == engine::Value::Type::MAP ? root.asValueMap() : engine::ValueMap();
    FUZZ_CHECK(fuzz::sameValue(engine::Value(map), engine::Value(fromDocument)));

    // The entries as a cache file holds them, written and read back as the lists and the
    // screens do.
    engine::ValueMap cache;
    cache["ranking"] = engine::Value(page.entries);
    cache["version"] = engine::Value(1);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + "LeaderboardList.plist";
    FUZZ_CHECK(files->writeValueMapToFile(cache, path));
    const engine::ValueMap back = files->getValueMapFromFile(path);
    FUZZ_CHECK(fuzz::sameValue(fuzz::plistAsWritten(engine::Value(cache)), engine::Value(back)));
    return 0;
}
