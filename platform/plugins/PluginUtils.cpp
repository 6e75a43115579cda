/*
 * Queues work through the director's scheduler, moving the function object along so that its
 * captures are not copied again here.
 */
#include "plugins/PluginUtils.h"

#include <utility>

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"

namespace plugin {

void PluginUtils::runOnMainThread(std::function<void()> function) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(function));
}

}  // namespace plugin
