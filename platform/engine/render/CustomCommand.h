#pragma once

#include <functional>

#include "engine/render/RenderCommand.h"

namespace engine {

/// Runs `func` when the renderer reaches the command (scissor and stencil changes,
/// hand-made drawing). The callback runs on the main thread during `Renderer::render`.
class CustomCommand : public RenderCommand {
public:
    CustomCommand();

    void init(float globalOrder);
    void init(float globalOrder, const AffineTransform& modelView, uint32_t flags);

    /// What the callback does, for a renderer that leaves out what a later opaque picture
    /// covers: only drawing into the bound surface (left out when covered), opening or closing
    /// a clipped region (drawing between the two is clipped), or anything else (always run).
    enum class Role { OTHER, DRAW, CLIP_BEGIN, CLIP_END };
    Role role = Role::OTHER;

    /// Called when the command is executed; may be empty.
    std::function<void()> func;

    void execute() const;
};

}  // namespace engine
