#include "ShopTestSupport.h"

#include <algorithm>
#include <regex>

#include "ApiManager.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/LoadingPopupLayer.h"
#include "ProductCatalogue.h"
#include "Scenes/ShopScene.h"
#include "engine/base/Scheduler.h"
#include "engine/director/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TableViewCell.h"
#include "store/StoreEventDispatcher.h"
#include "store/StoreInventory.h"
#include "store/StoreService.h"

namespace shoptest {

using testbackend::ScriptedAnswer;

ShopTest::ShopTest() : GameFixture("shop") {
    createWritableDirectory = true;
    // Keyed by the back end's product id, not by the store's item id. An id without a price here
    // is refused as if the chips were short.
    prices = {{"2", 20}, {"9", 25}, {"3", 50}, {"4", 90}, {"5", 120}, {"6", 500}, {"7", 500}};
    // Product id to the item it gives and how many: product 3 is three magnet shields for 50,
    // while product 9 is one for 25.
    products = {{"2", {"powerup_anti_slip", 1}}, {"9", {"powerup_magnet_shield", 1}},
                {"3", {"powerup_magnet_shield", 3}}, {"4", {"coin_euro", 1}}, {"5", {"coin_dime", 1}},
                {"6", {"class_science", 1}}, {"7", {"class_art", 1}}};
}

void ShopTest::SetUp() {
    GameFixture::SetUp();
    // An ASSERT that fails in the base SetUp only leaves that function, so the failure has to be
    // looked for here. The store must be running by now, because setChips writes to it.
    if (HasFatalFailure()) return;
    signIn(kUserId);
    setChips(1000);
    scriptBackend();
}

void ShopTest::startStore() {
    ASSERT_TRUE(testsupport::startStoreWithProducts(
        root() + "writable/",
        testsupport::readTextFile(std::string(PENNIVO_TEST_DATA_DIR) + "/products.json")));
    // The store is handed a pointer to a member of this fixture. stopStore takes it back while the
    // service still exists, so the two must stay paired.
    store::StoreService::getInstance()->getEventDispatcher()->addEventHandler(&storeBridge);
}

void ShopTest::stopStore() {
    store::StoreService::getInstance()->getEventDispatcher()->removeEventHandler(&storeBridge);
    store::StoreService::destroyInstance();
}

// Puts both sides at the same count. A test that wants them to disagree calls resetBalance on the
// store alone afterwards.
void ShopTest::setChips(int chips) {
    {
        std::lock_guard<std::mutex> lock(serverMutex);
        chipsOnServer = chips;
    }
    store::StoreInventory::getInstance()->resetBalance("currency_chips", chips);
}

int ShopTest::serverChips() const {
    std::lock_guard<std::mutex> lock(serverMutex);
    return chipsOnServer;
}

int ShopTest::balance(const std::string& itemId) {
    return store::StoreInventory::getInstance()->getItemBalance(itemId);
}

// Adds the profile, the purchase and the purchase list. It adds and never clears, so routes that
// should win over these have to be in place before the call.
void ShopTest::scriptBackend() {
    const std::string user = "/api/users/" + std::to_string(kUserId);
    backend.on("GET", user, ScriptedAnswer::computed([this](const testbackend::RecordedRequest&) {
                                std::lock_guard<std::mutex> lock(serverMutex);
                                return ScriptedAnswer::json(
                                    200, "{\"id\": 42, \"username\": \"shopper\", \"email\": \"shopper@example.com\", "
                                         "\"chips\": \"" + std::to_string(chipsOnServer) + "\"}");
                            }).always());
    backend.on("POST", user + "/purchases/[0-9]+",
               ScriptedAnswer::computed([this](const testbackend::RecordedRequest& request) {
                   // Takes what follows the last slash: /api/users/42/purchases/4 gives "4".
                   const std::string product = request.path.substr(request.path.rfind('/') + 1);
                   std::lock_guard<std::mutex> lock(serverMutex);
                   auto fault = faults.find(product);
                   if (fault != faults.end() && fault->second == Fault::Refuse) {
                       return ScriptedAnswer::json(
                           422, testbackend::TestBackend::errorBody("product", "Not for sale to you"));
                   }
                   auto price = prices.find(product);
                   if (price == prices.end() || chipsOnServer < price->second) {
                       return ScriptedAnswer::json(
                           400, testbackend::TestBackend::errorBody("chips", "Not enough chips"));
                   }
                   // From here the sale stands, whatever happens to the answer. Losing the answer
                   // for product 3 still takes 50 chips and adds 3 shields, which the client can
                   // only learn by asking again.
                   chipsOnServer -= price->second;
                   auto good = products.find(product);
                   if (good != products.end()) goodsOnServer[good->second.first] += good->second.second;
                   if (fault == faults.end()) return ScriptedAnswer::json(200, "{}");
                   if (fault->second == Fault::LoseAnswer) return ScriptedAnswer::drop();
                   // A remaining fault ends here: the answer is ready but held until the test
                   // opens lateAnswers.
                   return ScriptedAnswer::json(200, "{}").heldBy(lateAnswers);
               }).always());
    backend.on("GET", user + "/purchases", ScriptedAnswer::computed([this](const testbackend::RecordedRequest&) {
                                               // purchasesPage locks serverMutex itself. Taking it
                                               // here as well would lock a std::mutex twice on one
                                               // thread.
                                               return ScriptedAnswer::json(200, purchasesPage());
                                           }).always());
}

// Lists one entry for each good, with the units held in "consumptions". One Euro gives {"data":
// [{"product": {"type": "coin_euro"}, "consumptions": 1}]}, and no goods give an empty list.
std::string ShopTest::purchasesPage() const {
    std::lock_guard<std::mutex> lock(serverMutex);
    std::string data;
    for (const auto& good : goodsOnServer) {
        if (!data.empty()) data += ", ";
        data += "{\"product\": {\"type\": \"" + good.first + "\"}, \"consumptions\": " + std::to_string(good.second) + "}";
    }
    return "{\"data\": [" + data + "]}";
}

// The fault stays for every later purchase of the product; a second call replaces it.
void ShopTest::setFault(const std::string& productId, Fault fault) {
    std::lock_guard<std::mutex> lock(serverMutex);
    faults[productId] = fault;
}

int ShopTest::ownedOnServer(const std::string& itemId) const {
    std::lock_guard<std::mutex> lock(serverMutex);
    auto good = goodsOnServer.find(itemId);
    return good == goodsOnServer.end() ? 0 : good->second;
}

// Two products may give the same good, so repeats are left out: the seven products come down to
// six goods, with the magnet shield named once.
std::vector<std::string> ShopTest::goodsOnSale() const {
    std::vector<std::string> ids;
    for (const auto& product : products) {
        if (std::find(ids.begin(), ids.end(), product.second.first) == ids.end()) ids.push_back(product.second.first);
    }
    return ids;
}

void ShopTest::restartGame() {
    using namespace std::chrono_literals;
    // Every screen goes (its delegates with it) before the services they use.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    frames.step(2);
    // The list workers get up to five seconds to finish while the ApiManager still exists; only
    // then is it destroyed.
    engine::network::HttpClient::destroyInstance();
    ApiManager::waitForListWorkers(5s);
    ApiManager::destroyInstance();
    // Whatever was still queued for the old client is dropped, as a new process never sees it.
    engine::Director::getInstance()->getScheduler()->runFunctionsFromMainThreadQueue();
    stopStore();
    engine::UserDefault::resetForTests();
    startStore();
    ApiManager* api = ApiManager::getInstance();
    api->loadScore();
    // No sign-in is repeated here, so this holds only if the new client read the earlier one back
    // from storage. A failure leaves just this function, and callers check HasFatalFailure.
    ASSERT_TRUE(api->isLoggedIn());
    // These calls only start the requests. The caller has to pump until the answers are in before
    // it compares balances.
    api->getUserInfo();
    api->getPurchases(1, false);
}

ShopScene* ShopTest::showShop() {
    engine::Scene* scene = ShopScene::createScene();
    if (!scene) return nullptr;
    runScene(scene);
    return dynamic_cast<ShopScene*>(runningRoot());
}

bool ShopTest::tapTab(ShopScene* shop, const std::string& text) {
    if (!shop || !shop->getTabMenu()) return false;
    return ui.tap(engine::UiHarness::findMenuItem(shop->getTabMenu(), "tab" + text));
}

engine::TableViewCell* ShopTest::row(ShopScene* shop, long idx) {
    return shop && shop->getTableView() ? shop->getTableView()->cellAtIndex(idx) : nullptr;
}

std::string ShopTest::labelText(engine::Node* node, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(node ? node->getChildByName(name) : nullptr);
    return label ? label->getString() : "<none>";
}

engine::MenuItem* ShopTest::buyOf(ShopScene* shop, long idx) {
    engine::Node* cell = row(shop, idx);
    engine::Node* menu = cell ? cell->getChildByName("btnMenu") : nullptr;
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByName("buy")) : nullptr;
}

// Waits for the purchase this shop itself started, whether it succeeds or fails. With none pending
// it returns true after the settling time, so sales made directly through ApiManager need another
// signal, such as the log.
bool ShopTest::waitForAnswer(ShopScene* shop) {
    if (!shop) return false;
    const bool answered = pumpUntil([shop] { return shop->getPendingItemId().empty(); });
    // The profile refresh that follows a sale, and the fades and the counter's count-up.
    pumpFor(std::chrono::milliseconds(400));
    frames.advance(0.6f);
    return answered;
}

std::string ShopTest::counterText(ShopScene* shop) { return chipCounterText(shop); }

std::string ShopTest::popupMessage(ShopScene* shop) {
    ErrorPopupLayer* popup = shop ? shop->getErrorPopup() : nullptr;
    // The popup object is kept after it closes, so a hidden one counts as no message and its old
    // text is not reported.
    if (!popup || !popup->isVisible() || !popup->getMessageLabel()) return "<none>";
    return popup->getMessageLabel()->getString();
}

// Counts purchases that arrived, including refused and unanswered ones. The match covers the whole
// path, so requests for the list, which has no product id, are left out.
size_t ShopTest::purchaseRequests() const {
    size_t count = 0;
    const std::regex purchase("/api/users/42/purchases/[0-9]+");
    for (const auto& request : backend.requests()) {
        if (request.method == "POST" && std::regex_match(request.path, purchase)) ++count;
    }
    return count;
}

}  // namespace shoptest
