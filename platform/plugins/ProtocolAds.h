#pragma once

#include <map>
#include <string>

#include "plugins/PluginProtocol.h"

namespace plugin {

class AdsListener;

/// Text pairs handed to an ads plug-in ({"AdmobID": …}, {"AdmobType": "1"}).
using AdsInfo = std::map<std::string, std::string>;

/// The interface of an ads plug-in. Results reach the listener on the main thread, never
/// inside the call that asked for them. Main thread only.
class ProtocolAds : public PluginProtocol {
public:
    /// Where an ad is shown.
    enum AdsPos {
        kPosCenter = 0,
        kPosTop = 1,
        kPosTopLeft = 2,
        kPosTopRight = 3,
        kPosBottom = 4,
        kPosBottomLeft = 5,
        kPosBottomRight = 6,
    };

    /// The network's ids (ad-unit ids); kept for the next show or preload, never logged.
    virtual void configDeveloperInfo(const AdsInfo& developerInfo) = 0;
    /// Shows an ad of the kind `info` names at `position`.
    virtual void showAds(const AdsInfo& info, AdsPos position) = 0;
    /// Hides the ad of the kind `info` names.
    virtual void hideAds(const AdsInfo& info) = 0;
    /// Loads an ad of the kind `info` names without showing it.
    virtual void preloadAds(const AdsInfo& info) = 0;

    /// The listener (not owned; null for none). Results queued for delivery go to the listener
    /// set when they are delivered.
    void setAdsListener(AdsListener* listener) { _listener = listener; }
    AdsListener* getAdsListener() const { return _listener; }

protected:
    ProtocolAds() = default;

private:
    AdsListener* _listener = nullptr;
};

}  // namespace plugin
