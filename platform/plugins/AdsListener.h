#pragma once

namespace plugin {

class ProtocolAds;

/// Receives an ads plug-in's results, always on the main thread. Bodies are empty by default.
class AdsListener {
public:
    /// Result codes of `onAdsResult`.
    enum AdsResultCode {
        kAdsReceived = 0,   ///< an ad arrived (a banner is up, or a full-screen ad is loaded)
        kAdsShown = 1,      ///< a full-screen ad is on screen
        kAdsDismissed = 2,  ///< the player closed a full-screen ad
        kNetworkError = 3,  ///< no ad: the network failed
        kUnknownError = 4,  ///< no ad: any other failure
    };

    virtual ~AdsListener() = default;

    /// One result; `code` is an AdsResultCode, `message` a readable text valid during the call.
    virtual void onAdsResult(int /*code*/, const char* /*message*/) {}
    /// Points the player earned from an offer wall.
    virtual void onPlayerGetPoints(ProtocolAds* /*ads*/, int /*points*/) {}
};

}  // namespace plugin
