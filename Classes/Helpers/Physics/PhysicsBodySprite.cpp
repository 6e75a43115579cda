/*
 * Gives items a depth y shifted by a fraction of their height, and an idle tick.
 */
#include "Helpers/Physics/PhysicsBodySprite.h"

float PhysicsBodySprite::getYPositionForZOrder() { return getPosition().y + getContentSize().height * zOrderYOffset; }

void PhysicsBodySprite::setZOrderYOffset(float offset) { zOrderYOffset = offset; }

void PhysicsBodySprite::tick(float) {}
