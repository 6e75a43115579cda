/*
 * Formats store messages into engine log lines; text goes in as arguments, so percent signs in it
 * print literally.
 */
#include "store/StoreLog.h"

#include "engine/base/Log.h"

namespace store {

void StoreLog::logDebug(const std::string& tag, const std::string& message) {
    engine::log("store: %s %s", tag.c_str(), message.c_str());
}

void StoreLog::logError(const std::string& tag, const std::string& message) {
    engine::log("store: ERROR %s %s", tag.c_str(), message.c_str());
}

}  // namespace store
