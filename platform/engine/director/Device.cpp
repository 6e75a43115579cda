/*
 * Keeps the screen density in one atomic value, so reads and writes from different threads do not
 * tear or race.
 */
#include "engine/director/Device.h"

#include <atomic>

#include "engine/base/Log.h"

namespace engine {

namespace {
std::atomic<int> g_dpi{Device::DEFAULT_DPI};
}  // namespace

int Device::getDPI() { return g_dpi.load(); }

void Device::setDPI(int dpi) {
    if (dpi <= 0) {
        log("device: DPI %d refused; keeping %d", dpi, g_dpi.load());
        return;
    }
    g_dpi.store(dpi);
}

}  // namespace engine
