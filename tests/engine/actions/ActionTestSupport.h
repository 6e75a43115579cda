#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

namespace engine {
namespace testing_actions {

/// A node that counts how many nodes of its kind have been destroyed.
class CountedNode : public Node {
public:
    CREATE_FUNC(CountedNode)
    ~CountedNode() override { ++destroyed; }
    static inline int destroyed = 0;
};

/// Drives a private ActionManager frame by frame, like the director does: advance the
/// actions, then drain the autorelease pool. Nodes made by `makeNode` use this manager and
/// are running (entered), so their actions advance. The director is made first, as the game
/// makes it: nodes take their scheduler and event dispatcher from it.
class ActionsFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        Director::getInstance();
        AutoreleasePool::getInstance()->clear();
        CountedNode::destroyed = 0;
        manager = new ActionManager();
    }

    void TearDown() override {
        for (Node* n : owned) {
            if (n->isRunning()) n->onExit();
            n->release();
        }
        owned.clear();
        AutoreleasePool::getInstance()->clear();
        manager->release();
        manager = nullptr;
    }

    /// A running node held by the fixture (released at tear-down).
    template <typename T = Node>
    T* makeNode() {
        T* node = T::create();
        node->setActionManager(manager);
        node->retain();
        owned.push_back(node);
        node->onEnter();
        return node;
    }

    /// A running node with no reference of the fixture: its parent (or the manager) keeps it.
    template <typename T = Node>
    T* makeChildOf(Node* parent) {
        T* node = T::create();
        node->setActionManager(manager);
        parent->addChild(node);
        if (!node->isRunning()) node->onEnter();
        return node;
    }

    /// One frame of `dt` seconds.
    void frame(float dt = kFrame) {
        manager->update(dt);
        AutoreleasePool::getInstance()->clear();
    }

    /// Frames of `dt` until `node` has no running actions; the number of frames it took
    /// (stops at `limit`).
    int runUntilIdle(Node* node, float dt = kFrame, int limit = 100000) {
        int frames = 0;
        while (manager->getNumberOfRunningActionsInTarget(node) > 0 && frames < limit) {
            frame(dt);
            ++frames;
        }
        return frames;
    }

    ActionManager* manager = nullptr;
    std::vector<Node*> owned;
};

}  // namespace testing_actions
}  // namespace engine
