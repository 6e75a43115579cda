#pragma once

#include "engine/base/Geometry.h"

namespace engine {

/// The window as the renderer and its backends see it: the frame in pixels, where the design
/// resolution sits in it, the part of the design that is seen, and the scissor state in world
/// points. The renderer is given its view (the director gives its renderer the GL view) and
/// hands it to its backend; without one, a frame is drawn at one point per pixel and seen whole.
class RenderView {
public:
    virtual ~RenderView() = default;

    /// Frame size in pixels.
    virtual const Size& getFrameSize() const = 0;
    /// The design resolution after its policy, in points.
    virtual const Size& getDesignResolutionSize() const = 0;
    /// The frame area the design resolution occupies, in pixels.
    virtual const Rect& getViewPortRect() const = 0;
    /// The visible part of the design, in points.
    virtual Rect getVisibleRect() const = 0;

    /// Scissor test state, in world points.
    virtual bool isScissorEnabled() const = 0;
    virtual void setScissorEnabled(bool enabled) = 0;
    virtual void setScissorInPoints(float x, float y, float w, float h) = 0;
    virtual Rect getScissorRect() const = 0;
};

}  // namespace engine
