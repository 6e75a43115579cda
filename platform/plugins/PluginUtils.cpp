/*
 * Passes a function on to the director's scheduler, moving it to spare a copy of its captures.
 */
#include "plugins/PluginUtils.h"

#include <utility>

#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"

namespace plugin {

void PluginUtils::runOnMainThread(std::function<void()> function) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(function));
}

}  // namespace plugin
