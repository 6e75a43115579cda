/*
 * Loads the level configuration into a JSON document and picks one world's levels out of it. The
 * document must be parsed first and must outlive the result, which points into it.
 */
#include "LevelFile.h"

#include "engine/io/FileUtils.h"

const char* const kLevelFileName = "LevelsConfig.json";

bool readLevelFile(rapidjson::Document& document) {
    // A missing file reads as empty text, which does not parse either.
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(kLevelFileName);
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    return !document.HasParseError();
}

std::vector<const rapidjson::Value*> worldLevels(const rapidjson::Value& document, const std::string& world) {
    // These are borrowed pointers: changing or destroying the document leaves them dangling.
    std::vector<const rapidjson::Value*> levels;
    if (!document.IsObject()) return levels;
    auto worlds = document.FindMember("worlds");
    if (worlds == document.MemberEnd() || !worlds->value.IsArray()) return levels;
    for (const rapidjson::Value& entry : worlds->value.GetArray()) {
        if (!entry.IsObject()) continue;
        auto name = entry.FindMember("name");
        // The match is exact, letter case included; a nameless entry is passed over.
        if (name == entry.MemberEnd() || !name->value.IsString() || world != name->value.GetString()) continue;
        auto list = entry.FindMember("levels");
        if (list != entry.MemberEnd() && list->value.IsArray()) {
            for (const rapidjson::Value& level : list->value.GetArray()) {
                // For the array [A, 7, B] with objects A and B, B gets index 1.
                if (level.IsObject()) levels.push_back(&level);
            }
        }
        // The first world of the name is the world.
        break;
    }
    return levels;
}
