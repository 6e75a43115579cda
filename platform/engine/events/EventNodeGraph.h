#pragma once

#include <vector>

namespace engine {

class Node;

/// What the event dispatcher asks of the scene graph about the nodes that scene-graph
/// listeners are bound to. Nodes stay opaque to the events module: the scene graph answers
/// through this interface, which it registers with `EventDispatcher::setNodeGraph` before its
/// first node exists. Main thread only.
class EventNodeGraph {
public:
    virtual ~EventNodeGraph() = default;

    /// True while `node` is part of a running scene.
    virtual bool isRunning(const Node* node) const = 0;
    /// Holds and lets go of a reference on `node` (it stays alive while its listener runs).
    virtual void retain(Node* node) const = 0;
    virtual void release(Node* node) const = 0;

    /// The tree: the parent (null for a root) and the children in drawing order.
    virtual Node* getParent(const Node* node) const = 0;
    virtual const std::vector<Node*>& getChildren(const Node* node) const = 0;
    /// Drawing order among siblings (negative: drawn before the parent) and across the tree.
    virtual int getLocalZOrder(const Node* node) const = 0;
    virtual float getGlobalZOrder(const Node* node) const = 0;
};

}  // namespace engine
