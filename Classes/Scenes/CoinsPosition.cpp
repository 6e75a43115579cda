/*
 * Starts three points at zero and copies them member by member, so copies share nothing.
 */
#include "Scenes/CoinsPosition.h"

CoinsPosition::CoinsPosition()
    : coin1(engine::Vec2::ZERO), coin2(engine::Vec2::ZERO), coin3(engine::Vec2::ZERO) {}

CoinsPosition::CoinsPosition(const CoinsPosition& other)
    : coin1(other.coin1), coin2(other.coin2), coin3(other.coin3) {}

CoinsPosition::~CoinsPosition() = default;
