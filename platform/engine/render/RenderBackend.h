#pragma once

#include <cstddef>
#include <string>

#include "engine/render/RenderTypes.h"

namespace engine {

class GLProgram;
class GLProgramState;
class QuadCommand;
class RenderView;
class Texture2D;

/// How a render target is cleared when it is bound.
struct RenderTargetClear {
    bool clearColor = false;
    bool clearDepth = false;
    bool clearStencil = false;
    Color4F color;
    float depth = 1.f;
    int stencil = 0;
};

/// Kind of untextured primitives a draw node hands to the backend.
enum class PrimitiveMode { TRIANGLES, LINES, POINTS };

/// What the renderer asks of a drawing backend. The renderer sorts and walks the command
/// queues; the backend turns each executed command into pixels (the GL ES 2 backend) or
/// into a record (the null backend). Nodes never talk to a backend except through the
/// renderer, so a new backend needs no node changes.
///
/// Coordinates: vertex positions are node points, turned into world points by the command's
/// transform; world points map onto the frame (or the bound render target, whose size in
/// points is the target texture's content size). Textures store their rows top row first.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    /// The window frames are drawn into (null = none: one point per pixel of the surface);
    /// the renderer gives its own view to the backend it is given.
    virtual void setView(const RenderView*) {}

    /// Start and end of one `Renderer::render` pass.
    virtual void beginFrame() {}
    virtual void endFrame() {}

    /// Draws the command's quads with its texture, program state (null = the default
    /// sprite program) and blend function.
    virtual void drawQuads(const QuadCommand& command) = 0;
    /// Draws `count` untextured vertices (groups of 3 for triangles, 2 for lines).
    /// `size` is the line width or point diameter in points.
    virtual void drawPrimitives(PrimitiveMode mode, const V2F_C4F* vertices, size_t count, float size,
                                const AffineTransform& modelView, const BlendFunc& blend,
                                GLProgramState* programState) = 0;

    /// Limits drawing to `worldRect` (points) when `enabled`; the renderer computes nesting.
    virtual void setScissor(bool enabled, const Rect& worldRect) = 0;

    /// Stencil clipping, nestable: after `beginStencil` the draws mark the stencil (pixels
    /// whose alpha is above `alphaThreshold`; 1 = every drawn pixel); after
    /// `beginStencilContent` draws show only inside the mark (outside when `inverted`);
    /// `endStencil` drops the innermost level.
    virtual void beginStencil(float alphaThreshold, bool inverted) = 0;
    virtual void beginStencilContent() = 0;
    virtual void endStencil() = 0;

    /// Directs drawing into `target` (its pixel size) until `endRenderTarget`, which leaves
    /// the result in the texture's pixel data (top row first). Targets nest.
    virtual void beginRenderTarget(Texture2D* target, const RenderTargetClear& clear) = 0;
    virtual void endRenderTarget(Texture2D* target) = 0;

    /// Compiles and links `program`; false with the compiler's message in `error`.
    virtual bool compileProgram(GLProgram* program, std::string& error) = 0;
    /// Drops whatever the backend holds for `program` (it is being destroyed or rebuilt).
    virtual void releaseProgram(GLProgram*) {}
};

}  // namespace engine
