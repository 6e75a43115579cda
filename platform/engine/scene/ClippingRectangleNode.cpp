/*
 * Limits a node's children to a rectangle by queuing one command that narrows the renderer's
 * scissor before them and one that puts the former scissor back after them. Each node keeps the
 * outer state in its own fields, so nested rectangles unwind in turn.
 */
#include "engine/scene/ClippingRectangleNode.h"

#include "engine/render/Renderer.h"

namespace engine {

// Starts with an empty region and clipping already on, so set a region before expecting content.
ClippingRectangleNode* ClippingRectangleNode::create() { return create(Rect::ZERO); }

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion) {
    auto* node = new ClippingRectangleNode();
    if (node->init()) {
        node->setClippingRegion(clippingRegion);
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Rect ClippingRectangleNode::getWorldClippingRect() const { return getModelViewTransform().apply(_clippingRegion); }

void ClippingRectangleNode::onBeforeVisit(Renderer* renderer) {
    // Read when the command runs, not during the visit, because an enclosing node's scissor
    // command takes effect only then.
    _outerEnabled = renderer->isScissorEnabled();
    _outerRect = renderer->getScissorRect();
    Rect clip = getWorldClippingRect();
    // An outer span of x 0 to 100 and a region of 50 to 150 leave 50 to 100, so a nested node
    // cannot widen the clip.
    if (_outerEnabled) clip = intersectRects(clip, _outerRect);
    renderer->setScissor(true, clip);
}

void ClippingRectangleNode::onAfterVisit(Renderer* renderer) { renderer->setScissor(_outerEnabled, _outerRect); }

void ClippingRectangleNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible || !renderer) return;
    if (!_clippingEnabled) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The commands run after the visit, so the region is taken at this visit's transform.
    _beforeVisitCommand.init(_globalZOrder);
    _beforeVisitCommand.func = [this, renderer]() { onBeforeVisit(renderer); };
    _beforeVisitCommand.role = CustomCommand::Role::CLIP_BEGIN;
    renderer->addCommand(&_beforeVisitCommand);
    Node::visit(renderer, parentTransform, parentFlags);
    _afterVisitCommand.init(_globalZOrder);
    _afterVisitCommand.func = [this, renderer]() { onAfterVisit(renderer); };
    _afterVisitCommand.role = CustomCommand::Role::CLIP_END;
    renderer->addCommand(&_afterVisitCommand);
}

}  // namespace engine
