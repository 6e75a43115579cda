#pragma once

#include <memory>

#include "plugins/ProtocolAds.h"

namespace plugin {

/// The ads plug-in "AdsAdmob", offline: records every call and answers from the
/// PluginManager's script, keyed by the call and the info's "AdmobType" ("1" banner,
/// "2" full-screen). Results are handed to the main thread and reach the listener on the next
/// frame. Without a script no ad ever arrives. Ids are never logged. Main thread only.
class AdsAdmob : public ProtocolAds {
public:
    static const char* const kPluginName;

    AdsAdmob();
    ~AdsAdmob() override;

    std::string getPluginName() const override { return kPluginName; }
    std::string getPluginVersion() const override;
    void setDebugMode(bool debug) override;

    void configDeveloperInfo(const AdsInfo& developerInfo) override;
    void showAds(const AdsInfo& info, AdsPos position) override;
    void hideAds(const AdsInfo& info) override;
    void preloadAds(const AdsInfo& info) override;

    /// The developer info last configured.
    const AdsInfo& getDeveloperInfo() const { return _developerInfo; }

private:
    void record(const char* method, const AdsInfo& params, int number);
    void deliverScripted(const char* call, const AdsInfo& info);

    AdsInfo _developerInfo;
    // Results still queued for the main thread check it, so none reaches a destroyed plug-in.
    std::shared_ptr<char> _alive;
};

}  // namespace plugin
