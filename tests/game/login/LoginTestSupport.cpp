#include "LoginTestSupport.h"

#include "ChipsCatalogue.h"
#include "plugins/FacebookAgent.h"
#include "plugins/PluginManager.h"
#include "store/StoreEventDispatcher.h"
#include "store/StoreService.h"

namespace logintest {

void MenuTest::SetUp() {
    // The Facebook agent goes before the plug-ins it would call are rebuilt.
    plugin::FacebookAgent::destroyInstance();
    GameFixture::SetUp();
}

void MenuTest::startStore() {
    // The chips currency alone: what the chip counter reads and the balance event reports.
    testsupport::ChipsCatalogue assets;
    store::StoreService::getInstance()->startStoreService(&assets);
    store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&storeBridge);
}

void MenuTest::stopStore() {
    store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&storeBridge);
    store::StoreService::destroyInstance();
}

void MenuTest::releasePlugins() { plugin::FacebookAgent::destroyInstance(); }

void MenuTest::scriptFacebook(int code, const std::string& userId, float userIdDelay) {
    plugin::OfflineScript script = plugin::PluginManager::getInstance()->getScript();
    plugin::OfflineScript::FacebookLogin login;
    login.code = code;
    login.userId = userId;
    login.accessToken = "fb-token";
    login.userIdDelay = userIdDelay;
    script.setFacebookLogin(login);
    plugin::PluginManager::getInstance()->setScript(script);
}

}  // namespace logintest
