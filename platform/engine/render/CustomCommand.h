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

    /// Called when the command is executed; may be empty.
    std::function<void()> func;

    void execute() const;
};

}  // namespace engine
