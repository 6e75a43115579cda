#pragma once

#include <string>

/// One level listed by the level selection: the level's "name" (its title) and its "path"
/// (the folder of its track thumbnail). A plain value.
struct LevelInfo {
    std::string name;
    std::string path;
};
