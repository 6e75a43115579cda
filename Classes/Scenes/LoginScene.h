#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}  // namespace engine

/// The log-in screen's root layer. For now an empty layer: the screen's widgets, its
/// log-in calls and its delegates come with the account screens.
class LoginScene : public engine::Layer {
public:
    /// A new scene (autoreleased) holding a fresh LoginScene layer as its only child.
    static engine::Scene* createScene();
    CREATE_FUNC(LoginScene)

    bool init() override;

protected:
    LoginScene() = default;
};
