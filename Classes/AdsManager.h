#pragma once

#include <vector>

#include "plugins/AdsListener.h"

namespace plugin {
class ProtocolAds;
}  // namespace plugin

/// A screen that shows the banner: told when the banner has arrived (make room for it) and
/// when it was hidden. Both bodies are empty by default.
class AdsManagerDelegate {
public:
    virtual ~AdsManagerDelegate() = default;
    virtual void didReceiveBannerAd() {}
    virtual void didHideBannerAd() {}
};

/// The process-wide wrapper of the ads plug-in "AdsAdmob": one banner at the bottom of the
/// screen, full-screen ads between games (the music pauses while one is up), and the
/// registered screens told when the banner arrives or is hidden. Nothing is shown or
/// preloaded while the stored flag "kUDUserHasAds" (default true) is false. Without the
/// plug-in every ad call does nothing. The ad-unit ids come from GameConfig. Main thread only.
class AdsManager : public plugin::AdsListener {
public:
    /// The instance, created (not initialised) on first use.
    static AdsManager* getInstance();

    /// Loads the plug-in, switches its debug mode on and listens to it; called once at start.
    /// A second call starts over with a fresh plug-in: no banner requested or received.
    void init();
    /// Requests the banner once (until hidden); returns whether it has arrived.
    bool showBannerAd();
    /// Hides a requested banner and tells the delegates (whatever the ad flag says).
    void hideBannerAd();
    void preloadFullScreenAd();
    /// Shows a full-screen ad and pauses the music until it is dismissed or fails.
    void showFullScreenAd();
    /// Hand the plug-in the banner's or the full-screen ad's unit id.
    void configBanner();
    void configFullScreen();

    /// Registers a screen (not owned; it must unregister before it is destroyed). A screen
    /// added twice is told twice.
    void addDelegate(AdsManagerDelegate* delegate);
    /// Removes every registration of `delegate`.
    void removeDelegate(AdsManagerDelegate* delegate);

    /// The plug-in's result: 0 an ad arrived, 2 the full-screen ad was dismissed, 3 and 4 errors.
    void onAdsResult(int code, const char* message) override;

    bool isBannerShown() const { return _bannerShown; }
    bool isBannerReceived() const { return _bannerReceived; }
    /// The loaded plug-in, null before init or when it could not be loaded.
    plugin::ProtocolAds* getAdsPlugin() const { return _adsPlugin; }

    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

private:
    AdsManager() = default;

    static bool adsAllowed();
    /// Calls `callback` on each delegate registered now and still registered when its turn comes.
    void tellDelegates(void (AdsManagerDelegate::*callback)());

    bool _bannerShown = false;
    bool _bannerReceived = false;
    // True from showFullScreenAd until the ad is dismissed or reports an error: the music waits.
    bool _fullScreenShowing = false;
    std::vector<AdsManagerDelegate*> _delegates;
    plugin::ProtocolAds* _adsPlugin = nullptr;
};
