/*
 * Masks a node's children by queuing renderer commands around them. A visit queues the start of
 * the stencil, the stencil node's own drawing, the switch to content, the children and the node
 * itself, then the end of the stencil. The backend calls happen only when the renderer runs those
 * commands, so their order in the queue is what makes the mask work. As the stencil is not a
 * child, the enter and exit callbacks are passed on to it by hand.
 */
#include "engine/scene/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* node = new ClippingNode();
    if (node->init(stencil)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::~ClippingNode() {
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    safeRelease(_stencil);
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    _alphaThreshold = 1.f;
    _inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) return;
    // The new stencil is retained before the old one is released, as the old one may hold the only
    // other reference to it, for example as its parent.
    safeRetain(stencil);
    if (_stencil && _stencil->isRunning()) _stencil->onExit();
    safeRelease(_stencil);
    _stencil = stencil;
    // A node already in the scene has had its own enter callbacks, so the new stencil gets both
    // here; otherwise onEnter passes them on later.
    if (_stencil && isRunning()) {
        _stencil->onEnter();
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::setAlphaThreshold(float threshold) { _alphaThreshold = clampf(threshold, 0.f, 1.f); }

bool ClippingNode::hasContent() const { return (_stencil && _stencil->isVisible()) || _inverted; }

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

// Leaving mirrors entering: the stencil goes first, then the node and its children.
void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible || !renderer) return;
    if (!_stencil || !_stencil->isVisible()) {
        // No mask: inverted shows everything, otherwise the mask hides everything.
        if (_inverted) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    const AffineTransform& transform = getModelViewTransform();

    _beforeVisitCommand.init(_globalZOrder);
    // Captures this and reads the threshold and inversion when the command runs, so the node must
    // live until then and a change made after the visit still counts.
    _beforeVisitCommand.func = [renderer, this]() {
        renderer->getBackend()->beginStencil(_alphaThreshold, _inverted);
    };
    _beforeVisitCommand.role = CustomCommand::Role::CLIP_BEGIN;
    renderer->addCommand(&_beforeVisitCommand);

    _stencil->visit(renderer, transform, flags);

    _afterDrawStencilCommand.init(_globalZOrder);
    _afterDrawStencilCommand.func = [renderer]() { renderer->getBackend()->beginStencilContent(); };
    renderer->addCommand(&_afterDrawStencilCommand);

    sortAllChildren();
    // The index carries over between the loops: with local orders -2, -1, 0 and 3, the first stops
    // at i = 2, the node draws itself, and the second visits the last two.
    size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, transform, flags);
    }
    draw(renderer, transform, flags);
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, transform, flags);

    _afterVisitCommand.init(_globalZOrder);
    _afterVisitCommand.func = [renderer]() { renderer->getBackend()->endStencil(); };
    _afterVisitCommand.role = CustomCommand::Role::CLIP_END;
    renderer->addCommand(&_afterVisitCommand);
}

}  // namespace engine
