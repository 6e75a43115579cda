#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

/// Finds nodes in a tree, depth first in drawing order (tests and diagnostics).
class NodeFinder {
public:
    /// The first node named `name` under `root` (root included); null when none.
    static Node* findByName(Node* root, const std::string& name);
    /// The first node tagged `tag` under `root` (root included); null when none.
    static Node* findByTag(Node* root, int tag);
    /// Every node under `root` (root included) for which `match` is true.
    static std::vector<Node*> findAll(Node* root, const std::function<bool(Node*)>& match);
    /// The same searches in the running scene (null without one).
    static Node* findInRunningScene(const std::string& name);
    static Node* findInRunningScene(int tag);
};

}  // namespace engine
