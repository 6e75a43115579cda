// Shared by the benchmarks that play a real level: the busiest level of the shipped levels
// file, chosen by what it holds rather than by its place in the file, and the plain file read
// the references use.
#pragma once

#include <rapidjson/document.h>

#include <cstdio>
#include <string>

namespace bench {

/// One sized read of a whole file, as a careful user of stdio writes it.
inline bool readRaw(const std::string& path, std::string& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = length > 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(length));
        ok = std::fread(&out[0], 1, out.size(), file) == out.size();
    }
    std::fclose(file);
    return ok;
}

/// The level that makes the most physics bodies: the track's walls and fall-off zone, the
/// goal button, each coin, each item and each magnet's field (more items, then the earlier
/// level, break a tie).
struct BusyLevel {
    std::string world;
    int index = -1;
    std::string name;
    int bodies = 0;
    int items = 0;

    bool found() const { return index >= 0; }
    /// "Science 6 Centrifuge (14 bodies, 7 items)", for the benchmarks' output.
    std::string describe() const {
        return world + " " + std::to_string(index) + " " + name + " (" + std::to_string(bodies) + " bodies, " +
               std::to_string(items) + " items)";
    }
};

/// The busiest level of the levels file at `path` (not found when it does not parse).
inline BusyLevel findBusiestLevel(const std::string& path) {
    BusyLevel best;
    std::string text;
    rapidjson::Document doc;
    if (!readRaw(path, text)) return best;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("worlds") || !doc["worlds"].IsArray()) return best;
    auto arraySize = [](const rapidjson::Value& object, const char* key) {
        auto member = object.FindMember(key);
        return member != object.MemberEnd() && member->value.IsArray() ? static_cast<int>(member->value.Size()) : 0;
    };
    for (const auto& world : doc["worlds"].GetArray()) {
        if (!world.IsObject() || !world.HasMember("name") || !world["name"].IsString()) continue;
        if (!world.HasMember("levels") || !world["levels"].IsArray()) continue;
        int index = 0;
        for (const auto& level : world["levels"].GetArray()) {
            if (!level.IsObject()) continue;  // takes no index, as in the game's own list
            const int at = index++;
            int items = 0, magnets = 0;
            auto found = level.FindMember("items");
            if (found != level.MemberEnd() && found->value.IsObject()) {
                for (const auto& kind : found->value.GetObject()) {
                    if (!kind.value.IsArray()) continue;
                    items += static_cast<int>(kind.value.Size());
                    if (std::string(kind.name.GetString()) == "attract") magnets += static_cast<int>(kind.value.Size());
                }
            }
            const int bodies = 2 + (level.HasMember("hole") ? 1 : 0) + arraySize(level, "coins") + items + magnets;
            if (bodies > best.bodies || (bodies == best.bodies && items > best.items)) {
                best.world = world["name"].GetString();
                best.index = at;
                best.name = level.HasMember("name") && level["name"].IsString() ? level["name"].GetString() : "";
                best.bodies = bodies;
                best.items = items;
            }
        }
    }
    return best;
}

}  // namespace bench
