#pragma once

#include "engine/render/CustomCommand.h"
#include "engine/scene/Node.h"

namespace engine {

/// Shows its children only inside a rectangle of its own space (points), through the
/// scissor test in world space. An outer scissor (a scroll view, another clipping
/// rectangle) is intersected, and put back after the children.
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    const Rect& getClippingRegion() const { return _clippingRegion; }
    void setClippingRegion(const Rect& region) { _clippingRegion = region; }
    bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingEnabled(bool enabled) { _clippingEnabled = enabled; }
    /// The region in world points as of the last visit.
    Rect getWorldClippingRect() const;

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingRectangleNode() = default;
    void onBeforeVisit(Renderer* renderer);
    void onAfterVisit(Renderer* renderer);

    Rect _clippingRegion;
    bool _clippingEnabled = true;
    bool _outerEnabled = false;
    Rect _outerRect;
    CustomCommand _beforeVisitCommand;
    CustomCommand _afterVisitCommand;
};

}  // namespace engine
