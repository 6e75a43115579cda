/*
 * Simulates an ads plug-in without a network. Calls are first written to the PluginManager's call
 * recorder; show, hide and preload then look up scripted results and queue them for the listener
 * on the main thread. Because of the queue, a caller gets control back before the listener hears
 * anything of that call.
 */
#include "plugins/AdsAdmob.h"

#include "engine/base/Log.h"
#include "plugins/AdsListener.h"
#include "plugins/OfflineScript.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginUtils.h"

namespace plugin {

namespace {

// A missing key gives an empty type, which the script lookup answers with its any-type rules
// unless a rule has an empty type itself.
std::string adType(const AdsInfo& info) {
    auto found = info.find("AdmobType");
    return found == info.end() ? std::string() : found->second;
}

}  // namespace

const char* const AdsAdmob::kPluginName = "AdsAdmob";

// The char's value has no meaning; only the pointer's lifetime matters, since it ends together
// with the plug-in.
AdsAdmob::AdsAdmob() : _alive(std::make_shared<char>(0)) {}

AdsAdmob::~AdsAdmob() = default;

std::string AdsAdmob::getPluginVersion() const {
    return "offline";
}

void AdsAdmob::setDebugMode(bool debug) {
    ProtocolAds::setDebugMode(debug);
    record("setDebugMode", {}, debug ? 1 : 0);
}

void AdsAdmob::configDeveloperInfo(const AdsInfo& developerInfo) {
    _developerInfo = developerInfo;
    record("configDeveloperInfo", developerInfo, 0);
    if (isDebugMode()) engine::log("AdsAdmob: developer info set (%zu entries)", developerInfo.size());
}

void AdsAdmob::showAds(const AdsInfo& info, AdsPos position) {
    record("showAds", info, position);
    if (isDebugMode()) engine::log("AdsAdmob: show ad type \"%s\" at position %d", adType(info).c_str(), position);
    deliverScripted(OfflineScript::kCallShow, info);
}

void AdsAdmob::hideAds(const AdsInfo& info) {
    record("hideAds", info, 0);
    if (isDebugMode()) engine::log("AdsAdmob: hide ad type \"%s\"", adType(info).c_str());
    deliverScripted(OfflineScript::kCallHide, info);
}

void AdsAdmob::preloadAds(const AdsInfo& info) {
    record("preloadAds", info, 0);
    if (isDebugMode()) engine::log("AdsAdmob: preload ad type \"%s\"", adType(info).c_str());
    deliverScripted(OfflineScript::kCallPreload, info);
}

void AdsAdmob::record(const char* method, const AdsInfo& params, int number) {
    PluginCall call;
    call.plugin = kPluginName;
    call.method = method;
    call.params = params;
    call.number = number;
    PluginManager::getInstance()->getCallRecorder().record(call);
}

void AdsAdmob::deliverScripted(const char* call, const AdsInfo& info) {
    const auto results = PluginManager::getInstance()->getScript().getAdsResults(call, adType(info));
    std::weak_ptr<char> alive = _alive;
    for (const OfflineScript::AdsResult& result : results) {
        // Results are queued one by one in script order. The listener is fetched when the task
        // runs, so the one set at that moment gets the result.
        PluginUtils::runOnMainThread([this, alive, result] {
            // Must stay ahead of any use of this, which dangles once the plug-in is destroyed.
            if (alive.expired()) return;
            if (AdsListener* listener = getAdsListener()) listener->onAdsResult(result.code, result.message.c_str());
        });
    }
}

}  // namespace plugin
