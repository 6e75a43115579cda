#include "AdsManager.h"

#include <algorithm>

#include "Constants.h"
#include "GameConfig.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/io/UserDefault.h"
#include "plugins/PluginManager.h"
#include "plugins/ProtocolAds.h"

namespace {

const char* const kAdmobId = "AdmobID";
const char* const kAdmobType = "AdmobType";
const char* const kAdmobSizeEnum = "AdmobSizeEnum";
const char* const kTypeBanner = "1";
const char* const kTypeFullScreen = "2";

}  // namespace

AdsManager* AdsManager::getInstance() {
    // Nothing here deletes the object, so the listener pointer given to the plug-in stays valid
    // until the process ends.
    static AdsManager* instance = new AdsManager();
    return instance;
}

void AdsManager::init() {
    // Cleared before the load can fail, so the early return below also leaves no banner marked as
    // shown.
    _bannerShown = false;
    _bannerReceived = false;
    _fullScreenShowing = false;
    // The cast gives null both when nothing was loaded and when the loaded plug-in is not an ads
    // plug-in.
    _adsPlugin = dynamic_cast<plugin::ProtocolAds*>(plugin::PluginManager::getInstance()->loadPlugin("AdsAdmob"));
    if (!_adsPlugin) {
        engine::log("ads: the plug-in \"AdsAdmob\" is not available; no ads will be shown");
        return;
    }
    _adsPlugin->setDebugMode(true);
    _adsPlugin->setAdsListener(this);
}

bool AdsManager::adsAllowed() { return engine::UserDefault::getInstance()->getBoolForKey(kUDUserHasAds, true); }

bool AdsManager::showBannerAd() {
    if (!adsAllowed()) return false;
    if (!_bannerShown && _adsPlugin) {
        // Set before showAds, because onAdsResult accepts a banner only while this flag is true,
        // even if the result is reported from inside that call.
        _bannerShown = true;
        // Both kinds of ad hand over their unit id under the same key, so it is set again before
        // each request; an earlier full-screen call may have left its own.
        configBanner();
        _adsPlugin->showAds({{kAdmobType, kTypeBanner}, {kAdmobSizeEnum, "6"}}, plugin::ProtocolAds::kPosBottom);
    }
    return _bannerReceived;
}

void AdsManager::hideBannerAd() {
    if (!_bannerShown) return;
    // Delegates run before the flags are cleared: inside didHideBannerAd, isBannerShown() is still
    // true and showBannerAd() sends no new request.
    tellDelegates(&AdsManagerDelegate::didHideBannerAd);
    _bannerShown = false;
    _bannerReceived = false;
    if (_adsPlugin) _adsPlugin->hideAds({{kAdmobType, kTypeBanner}});
}

void AdsManager::preloadFullScreenAd() {
    if (!adsAllowed() || !_adsPlugin) return;
    configFullScreen();
    _adsPlugin->preloadAds({{kAdmobType, kTypeFullScreen}});
}

void AdsManager::showFullScreenAd() {
    if (!adsAllowed() || !_adsPlugin) return;
    configFullScreen();
    _adsPlugin->showAds({{kAdmobType, kTypeFullScreen}}, plugin::ProtocolAds::kPosCenter);
    _fullScreenShowing = true;
    SoundManager::getInstance()->pauseBackgroundMusic();
}

void AdsManager::configBanner() {
    if (_adsPlugin) _adsPlugin->configDeveloperInfo({{kAdmobId, GameConfig::getInstance()->getAdBannerUnitId()}});
}

void AdsManager::configFullScreen() {
    if (_adsPlugin) _adsPlugin->configDeveloperInfo({{kAdmobId, GameConfig::getInstance()->getAdFullScreenUnitId()}});
}

void AdsManager::addDelegate(AdsManagerDelegate* delegate) { _delegates.push_back(delegate); }

void AdsManager::removeDelegate(AdsManagerDelegate* delegate) {
    _delegates.erase(std::remove(_delegates.begin(), _delegates.end(), delegate), _delegates.end());
}

void AdsManager::onAdsResult(int code, const char* /*message*/) {
    switch (code) {
        case plugin::AdsListener::kAdsReceived:
            // Only a requested banner can arrive: a full-screen preload also reports 0, and
            // the screens must not make room for a banner that is not there.
            if (_bannerShown && !_bannerReceived) {
                _bannerReceived = true;
                tellDelegates(&AdsManagerDelegate::didReceiveBannerAd);
            }
            break;
        case plugin::AdsListener::kAdsDismissed:
            // Only the ad that is up is dismissed: a second report, or one that answers the hide
            // below, changes nothing (a plug-in answering every hide so would loop for ever).
            if (!_fullScreenShowing) break;
            _fullScreenShowing = false;
            SoundManager::getInstance()->resumeBackgroundMusic();
            if (_adsPlugin) _adsPlugin->hideAds({{kAdmobType, kTypeFullScreen}});
            break;
        case plugin::AdsListener::kNetworkError:
        case plugin::AdsListener::kUnknownError:
            // A full-screen ad that failed never reports its dismissal: bring the music back.
            if (_fullScreenShowing) {
                _fullScreenShowing = false;
                SoundManager::getInstance()->resumeBackgroundMusic();
            }
            break;
        default:
            break;
    }
}

void AdsManager::tellDelegates(void (AdsManagerDelegate::*callback)()) {
    // A delegate may add or remove delegates from inside its callback: walk a copy and skip
    // the ones that are gone by their turn.
    const std::vector<AdsManagerDelegate*> snapshot = _delegates;
    for (AdsManagerDelegate* delegate : snapshot) {
        if (!delegate) continue;
        // A delegate added twice has two turns; if it unregisters in the first, both registrations
        // go and the second turn is skipped.
        if (std::find(_delegates.begin(), _delegates.end(), delegate) == _delegates.end()) continue;
        (delegate->*callback)();
    }
}
