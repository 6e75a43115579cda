#include "ScoreTestSupport.h"

#include <chrono>

#include "ChipsCatalogue.h"
#include "plugins/PluginManager.h"
#include "store/PurchaseWithVirtualItem.h"
#include "store/SingleUseGood.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

using namespace std::chrono_literals;

namespace scoretest {

namespace {

// Chips, the retry good and three power-ups. The power-ups carry back-end ids
// "<product id>_<product-type id>" as the store catalogue makes them; the magnet shield's is
// broken on purpose.
class OverlayAssets : public testsupport::ChipsCatalogue {
public:
    explicit OverlayAssets(int retryPrice = 50) {
        addGood("Retry", "powerup_retry", "", retryPrice);
        addGood("Anti-sticky", "powerup_anti_sticky", "11_7", 20);
        addGood("Anti-slip", "powerup_anti_slip", "12_9", 20);
        addGood("Magnet shield", "powerup_magnet_shield", "13_", 20);
    }

private:
    void addGood(const char* name, const char* id, const char* backendId, int price) {
        auto* good = store::SingleUseGood::create(name, "", id, store::PurchaseWithVirtualItem::create("currency_chips", price));
        good->setBackendId(backendId);
        ChipsCatalogue::addGood(good);
    }
};

}  // namespace

void OverlayTest::startStore() {
    OverlayAssets assets;
    store::StoreService::getInstance()->startStoreService(&assets);
}

void OverlayTest::priceRetry(int chips) {
    store::StoreService::destroyInstance();
    OverlayAssets assets(chips);
    store::StoreService::getInstance()->startStoreService(&assets);
}

bool OverlayTest::pumpUntilRequests(size_t count) {
    if (!pumpUntil([&] { return backend.requestCount() >= count; })) return false;
    // The answer of the last request still has to come back and be handed over.
    pumpFor(150ms);
    return true;
}

size_t OverlayTest::fullScreenAds() {
    size_t count = 0;
    for (const auto& call : plugin::PluginManager::getInstance()->getCallRecorder().getCalls("showAds")) {
        auto type = call.params.find("AdmobType");
        if (type != call.params.end() && type->second == "2") ++count;
    }
    return count;
}

namespace {

// The back end's reading of a JSON value as engine values (numbers: whole ones as integers).
engine::Value engineValue(const rapidjson::Value& json) {
    if (json.IsString()) return engine::Value(std::string(json.GetString(), json.GetStringLength()));
    if (json.IsBool()) return engine::Value(json.GetBool());
    if (json.IsInt()) return engine::Value(json.GetInt());
    if (json.IsNumber()) return engine::Value(json.GetDouble());
    if (json.IsArray()) {
        engine::ValueVector list;
        for (const rapidjson::Value& entry : json.GetArray()) list.push_back(engineValue(entry));
        return engine::Value(std::move(list));
    }
    if (json.IsObject()) {
        engine::ValueMap map;
        for (const auto& member : json.GetObject()) map[member.name.GetString()] = engineValue(member.value);
        return engine::Value(std::move(map));
    }
    return engine::Value();
}

}  // namespace

engine::ValueMap OverlayTest::jsonBody(const std::string& body) {
    const rapidjson::Document document = testbackend::TestBackend::parseJson(body);
    if (!document.IsObject()) return {};
    return engineValue(document).asValueMap();
}

int OverlayTest::balance(const std::string& itemId) {
    return store::StoreInventory::getInstance()->getItemBalance(itemId);
}

}  // namespace scoretest
