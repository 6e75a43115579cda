#pragma once

#include "engine/render/CustomCommand.h"
#include "engine/scene/Node.h"

namespace engine {

/// Shows its children only where its stencil node draws (or only outside, when inverted).
/// The stencil is drawn in the clipping node's space, is not a child, and is retained; it
/// enters and leaves the scene with the clipping node. With an alpha threshold below 1,
/// only stencil pixels whose alpha is above the threshold count. Without a (visible)
/// stencil, nothing is shown unless inverted. Needs an 8-bit stencil buffer (GL backend).
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;
    bool init() override;
    virtual bool init(Node* stencil);

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    /// 0–1; 1 (the default) means every drawn stencil pixel counts.
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float threshold);
    bool isInverted() const { return _inverted; }
    void setInverted(bool inverted) { _inverted = inverted; }
    /// Whether the node draws anything at all (a stencil, or inverted).
    bool hasContent() const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    ClippingNode() = default;

    Node* _stencil = nullptr;
    float _alphaThreshold = 1.f;
    bool _inverted = false;
    CustomCommand _beforeVisitCommand;
    CustomCommand _afterDrawStencilCommand;
    CustomCommand _afterVisitCommand;
};

}  // namespace engine
