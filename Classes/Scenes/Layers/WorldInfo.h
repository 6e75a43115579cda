#pragma once

#include <string>

/// One world listed by the world selection: its display name (the file's "name" with an
/// upper-case first letter), its description and the id of the store item that unlocks it
/// ("" for a free world). A plain value.
struct WorldInfo {
    std::string name;
    std::string description;
    std::string productId;
};
