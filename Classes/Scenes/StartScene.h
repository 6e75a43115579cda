#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

/// The home screen's root layer. For now an empty layer: the screen's widgets, its
/// lists of games, its banner and its delegates come with the menu screens.
class StartScene : public engine::Layer {
public:
    /// A new scene (autoreleased) holding a fresh StartScene layer as its only child.
    static engine::Scene* createScene();
    CREATE_FUNC(StartScene)

    bool init() override;

protected:
    StartScene() = default;
};
