#pragma once

#include <string>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

/// The level scene's root layer. For now it keeps the world and the level it was made for;
/// the level itself (track, coins, items, HUD, shot loop) comes with the gameplay.
class GameScene : public engine::Layer {
public:
    /// A new physics scene (autoreleased; gravity zero, no debug drawing) holding a fresh
    /// GameScene layer for `world` and the 0-based `level` as its only child.
    static engine::Scene* createScene(const char* world, int level);
    /// A new layer (autoreleased), or null when its initialisation fails.
    static GameScene* create(const char* world, int level);

    /// Keeps the world name as given (null is taken as "") and the level index.
    bool init(const char* world, int level);

    const std::string& getWorld() const { return _world; }
    int getLevel() const { return _level; }

protected:
    GameScene() = default;

    std::string _world;
    int _level = 0;
};
