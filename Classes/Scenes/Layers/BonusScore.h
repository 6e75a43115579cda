#pragma once

/// One bonus row of the score overlay: the row's picture (a resource path with static
/// lifetime) and the points it adds. A plain value.
struct BonusScore {
    const char* image;
    int points;
};
