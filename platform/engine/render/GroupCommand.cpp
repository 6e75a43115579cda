#include "engine/render/GroupCommand.h"

#include <mutex>
#include <vector>

namespace engine {

namespace {

// Queue ids are shared by every renderer; id 0 is each renderer's main queue.
std::mutex g_idMutex;
std::vector<int> g_freeIds;
int g_nextId = 1;

int takeId() {
    std::lock_guard<std::mutex> lock(g_idMutex);
    if (!g_freeIds.empty()) {
        int id = g_freeIds.back();
        g_freeIds.pop_back();
        return id;
    }
    return g_nextId++;
}

void giveBack(int id) {
    std::lock_guard<std::mutex> lock(g_idMutex);
    g_freeIds.push_back(id);
}

}  // namespace

GroupCommand::GroupCommand() : _renderQueueID(takeId()) { _type = Type::GROUP; }

GroupCommand::~GroupCommand() { giveBack(_renderQueueID); }

void GroupCommand::init(float globalOrder) { _globalOrder = globalOrder; }

}  // namespace engine
