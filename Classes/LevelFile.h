#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

/// The level file's name among the resources.
extern const char* const kLevelFileName;

/// Reads the level file whole through the engine's file utilities and parses it into
/// `document`, without recursion (no nesting depth can exhaust the stack). False when the file
/// is missing or does not parse; `document` then holds the parse error.
bool readLevelFile(rapidjson::Document& document);

/// The one rule by which the level file lists a world's levels, shared by the level selection
/// and the level scene so that a level's index means the same level in both: the first entry
/// of "worlds" that is an object named `world` holds them, and its levels are the object entries
/// of its "levels" array, in file order (entries that are no objects are skipped and take no
/// index). Empty when the document, the world or its array is missing.
std::vector<const rapidjson::Value*> worldLevels(const rapidjson::Value& document, const std::string& world);
