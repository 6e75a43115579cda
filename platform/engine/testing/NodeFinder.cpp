/*
 * Searches node trees by recursion, testing a node before its children and the children in the
 * order of `getChildren`. The name and tag searches share `findFirst`, which stops at the first
 * match; `findAll` uses `collect`, which walks the whole tree.
 */
#include "engine/testing/NodeFinder.h"

#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

Node* findFirst(Node* node, const std::function<bool(Node*)>& match) {
    // Covers a null root, so the running-scene searches give null when there is no scene.
    if (!node) return nullptr;
    if (match(node)) return node;
    for (Node* child : node->getChildren()) {
        if (Node* found = findFirst(child, match)) return found;
    }
    return nullptr;
}

// Expects a non-null node and a callable `match`; `findAll` checks both.
void collect(Node* node, const std::function<bool(Node*)>& match, std::vector<Node*>& out) {
    if (match(node)) out.push_back(node);
    for (Node* child : node->getChildren()) collect(child, match, out);
}

}  // namespace

Node* NodeFinder::findByName(Node* root, const std::string& name) {
    return findFirst(root, [&name](Node* n) { return n->getName() == name; });
}

Node* NodeFinder::findByTag(Node* root, int tag) {
    return findFirst(root, [tag](Node* n) { return n->getTag() == tag; });
}

std::vector<Node*> NodeFinder::findAll(Node* root, const std::function<bool(Node*)>& match) {
    std::vector<Node*> out;
    if (root && match) collect(root, match, out);
    return out;
}

Node* NodeFinder::findInRunningScene(const std::string& name) {
    return findByName(Director::getInstance()->getRunningScene(), name);
}

Node* NodeFinder::findInRunningScene(int tag) { return findByTag(Director::getInstance()->getRunningScene(), tag); }

}  // namespace engine
