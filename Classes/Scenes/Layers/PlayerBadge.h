#pragma once

#include <string>

#include "engine/base/Value.h"

namespace engine {
class Node;
}  // namespace engine

/// The picture of one player wherever two players stand side by side or a profile is shown:
/// the profile picture cut to the default avatar's shape inside a border, a small country
/// flag at its lower left or right, and the user name below. The score layer, the pause
/// layer, the versus result popup and the settings screen all build it through here.
/// Main thread only.
class PlayerBadge {
public:
    /// The texts a badge shows, read from a player map.
    struct Player {
        std::string name;
        std::string avatarUrl;
        std::string countryInitials;
    };

    /// Node names of the badge's parts (for the callers that restyle one and for tests).
    static const char* const kAvatarClipName;
    static const char* const kAvatarName;
    static const char* const kBorderName;
    static const char* const kFlagGroupName;
    static const char* const kFlagName;
    static const char* const kNameLabelName;

    /// A new badge node (autoreleased, centred on its origin, no size of its own) for `name`,
    /// the profile picture at `avatarUrl` ("" keeps the default avatar and downloads
    /// nothing) and the flag of the two-letter `countryInitials` ("" shows no flag), the flag
    /// on the right of the picture when `flagRight`. Null arguments are taken as "".
    static engine::Node* createUserNode(const char* name, const char* avatarUrl, const char* countryInitials,
                                        bool flagRight);

    /// The name ("username"), avatar ("avatar") and flag initials (the numeric "country" code
    /// through the country list) of a `GamePlayer` map; a missing or non-text key gives "".
    static Player playerFromMap(const engine::ValueMap& player);

    PlayerBadge() = delete;
};
