// A sale the back end confirms while a purchases list is on its way: the list was made before
// the sale and arrives after it (a slow answer to the list the game asks for at its start or
// on its return to the foreground). The good paid for stays the player's, and the shop never
// sells it a second time.

#include <memory>
#include <mutex>
#include <string>

#include "ApiManager.h"
#include "Scenes/ShopScene.h"
#include "ShopTestSupport.h"
#include "TestBackend.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "store/StoreInventory.h"

namespace shoptest {
namespace {

using testbackend::ScriptedAnswer;

class SaleDuringPurchasesListTest : public ShopTest {
protected:
    size_t purchasesListRequests() const {
        size_t count = 0;
        for (const auto& request : backend.requests()) {
            if (request.method == "GET" && request.path == "/api/users/42/purchases") ++count;
        }
        return count;
    }
};

TEST_F(SaleDuringPurchasesListTest, AListMadeBeforeTheSaleDoesNotTakeTheGoodAway) {
    // The player already holds a world, so the list is not empty and rebuilds the goods.
    {
        std::lock_guard<std::mutex> lock(serverMutex);
        goodsOnServer["class_science"] = 1;
    }
    ASSERT_TRUE(store::StoreInventory::getInstance()->giveItem("class_science", 1));
    // The next purchases list is made when it is asked for and reaches the game when the test
    // lets it go; every later one is made and sent at once.
    auto slowList = std::make_shared<testbackend::AnswerGate>();
    backend.clearScript();
    backend.on("GET", "/api/users/42/purchases", ScriptedAnswer::computed([this, slowList](const testbackend::RecordedRequest&) {
                   return ScriptedAnswer::json(200, purchasesPage()).heldBy(slowList);
               }));
    scriptBackend();

    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "COINS"));
    frames.step();
    engine::LogCapture log;
    ApiManager::getInstance()->getPurchases(1, true);
    ASSERT_TRUE(pumpUntil([&] { return purchasesListRequests() == 1; }));

    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));  // Euro, 90
    ASSERT_TRUE(waitForAnswer(shop));
    ASSERT_EQ(balance("coin_euro"), 1);
    ASSERT_EQ(ownedOnServer("coin_euro"), 1);

    slowList->open();
    ASSERT_TRUE(pumpUntil([&] { return log.contains("DID FINISH PARSE PURCHASES"); }));
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(balance("coin_euro"), 1) << "the good paid for is still held";
    EXPECT_EQ(balance("class_science"), 1);
    EXPECT_EQ(balance("currency_chips"), serverChips());
    EXPECT_EQ(serverChips(), 910);

    // A shop opened now shows the coin as owned: no second sale.
    shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "COINS"));
    frames.step();
    ASSERT_NE(buyOf(shop, 0), nullptr);
    EXPECT_FALSE(buyOf(shop, 0)->isEnabled());
    EXPECT_EQ(purchaseRequests(), 1u);
}

}  // namespace
}  // namespace shoptest
