#pragma once

#include "engine/scene/Layer.h"

/// The root layer of every screen and of the level scene. When the screen's entering
/// transition has finished it starts the background music and, 0.5 s later, frees the
/// textures nothing uses any more. Screens that override its steps call the base.
class BaseSceneLayer : public engine::Layer {
public:
    /// Seconds between the end of the entering transition and the texture clean-up.
    static constexpr float kCleanupDelay = 0.5f;

    CREATE_FUNC(BaseSceneLayer)

    /// The node's own step, then the clean-up scheduled once after 0.5 s, then the music.
    void onEnterTransitionDidFinish() override;
    /// The node's own exit step only.
    void onExit() override;

    /// Removes every texture of the texture cache that nothing else holds; `dt` is ignored.
    void cleanupResources(float dt);

protected:
    BaseSceneLayer() = default;
};
