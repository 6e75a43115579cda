// Purchases played through the screens against a back end that keeps the player's chips and
// goods: a sale the back end confirms gives its good whatever screen shows when the answer
// comes (the shop only shows it), and across a run of purchases the back end's chips, the
// store's balance and the counter on screen agree after every step, every good paid for being
// held exactly once.

#include <ostream>
#include <string>
#include <vector>

#include "ApiManager.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/ShopScene.h"
#include "Scenes/StartScene.h"
#include "ShopTestSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

namespace shoptest {
namespace {

class ShopPurchasesTest : public ShopTest {
protected:
    // From the home screen to the shop through its SHOP button.
    ShopScene* openShopFromHome() {
        frames.advance(0.5f);
        if (!ui.tapItemNamed(runningRoot(), "shopButton") || !finishTransition()) return nullptr;
        frames.advance(0.5f);
        return dynamic_cast<ShopScene*>(runningRoot());
    }
    // Runs until the answers that can come have come and the counter has counted up.
    void settleScreens() {
        pumpFor(std::chrono::milliseconds(400));
        frames.advance(0.6f);
    }
    // The back end's chips, the store's balance, the client's count and the counter agree, and
    // every good is held locally exactly as the back end says it was paid for.
    void expectMoneyAgrees() {
        const int chips = serverChips();
        EXPECT_EQ(balance("currency_chips"), chips);
        EXPECT_EQ(ApiManager::getInstance()->getUserChips(), chips);
        EXPECT_EQ(chipCounterText(runningRoot()), std::to_string(chips));
        for (const std::string& good : goodsOnSale()) EXPECT_EQ(balance(good), ownedOnServer(good)) << good;
    }
    // A purchase after the first `purchasesBefore` reached the back end and its answer, or the
    // lack of one, reached the client.
    bool answered(size_t purchasesBefore) {
        return pumpUntil([&] { return purchaseRequests() > purchasesBefore; }) && pumpUntil([&] {
                   return lastAnswer.contains("RESPONSE BUY PRODUCT") || lastAnswer.contains("got no answer");
               });
    }

    engine::LogCapture lastAnswer;
};

// The player taps BUY and leaves before the back end answers: by the back key to the home
// screen, or home and into the shop again, whose new screen was not the one waiting.
struct LeaveCase {
    const char* name;
    bool backIntoTheShop;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveBeforeTheAnswerTest : public ShopPurchasesTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveBeforeTheAnswerTest, TheGoodIsGivenOnceAndIsThereAfterARestart) {
    const LeaveCase& c = GetParam();
    setFault("4", Fault::AnswerLate);  // Euro, 90
    runScene(StartScene::createScene());
    ShopScene* shop = openShopFromHome();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "COINS"));
    frames.step();
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));
    ASSERT_TRUE(shop->getLoadingPopup()->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return purchaseRequests() == 1; }));

    input.pressBack();
    ASSERT_TRUE(finishTransition());
    ASSERT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
    if (c.backIntoTheShop) {
        shop = openShopFromHome();
        ASSERT_NE(shop, nullptr);
        ASSERT_TRUE(tapTab(shop, "COINS"));
        frames.step();
        ASSERT_TRUE(buyOf(shop, 0)->isEnabled()) << "the answer has not come yet";
    }
    lateAnswers->open();
    ASSERT_TRUE(answered(0));
    settleScreens();
    EXPECT_EQ(balance("coin_euro"), 1);
    EXPECT_EQ(serverChips(), 910);
    expectMoneyAgrees();
    if (c.backIntoTheShop) {
        EXPECT_FALSE(buyOf(shop, 0)->isEnabled()) << "the good is owned: no second sale";
        EXPECT_EQ(popupMessage(shop), "<none>");
        EXPECT_FALSE(shop->getLoadingPopup()->isVisible());
    }

    // The game restarts: the good is still there, and the back end's purchases agree.
    engine::LogCapture log;
    restartGame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pumpUntil([&log] { return log.contains("DID FINISH PARSE PURCHASES"); }));
    runScene(StartScene::createScene());
    shop = openShopFromHome();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "COINS"));
    frames.step();
    settleScreens();
    EXPECT_EQ(balance("coin_euro"), 1);
    EXPECT_FALSE(buyOf(shop, 0)->isEnabled());
    expectMoneyAgrees();
    EXPECT_EQ(purchaseRequests(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveBeforeTheAnswerTest,
                         ::testing::Values(LeaveCase{"BackKey", false}, LeaveCase{"HomeAndBackIntoTheShop", true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// A run of purchases of every kind and every outcome; after each step the money agrees.
TEST_F(ShopPurchasesTest, AfterEveryPurchaseTheChipsAgreeAndEveryGoodPaidForIsHeldOnce) {
    setChips(2000);
    setFault("5", Fault::Refuse);      // Dime
    setFault("3", Fault::LoseAnswer);  // Magnet shield x3
    setFault("7", Fault::AnswerLate);  // Art class
    struct Step {
        const char* what;
        const char* tab;
        long row;
        const char* good;
        int chipsLeft;
        int held;              // of `good` afterwards
        const char* message;   // the shop's popup afterwards ("<none>")
        bool leaveBeforeAnswer;
    };
    const Step steps[] = {
        {"a power-up", "POWERUPS", 0, "powerup_anti_slip", 1980, 1, "<none>", false},
        {"a coin skin", "COINS", 0, "coin_euro", 1890, 1, "<none>", false},
        {"a world", "CLASSES", 0, "class_science", 1390, 1, "<none>", false},
        {"refused by the back end", "COINS", 1, "coin_dime", 1390, 0, ShopScene::kSomethingWrongText, false},
        // The back end sold it; the answer never came. The client asks again for the chips
        // and the goods.
        {"lost on the way", "POWERUPS", 2, "powerup_magnet_shield", 1340, 3, ShopScene::kSomethingWrongText, false},
        {"answered after leaving the shop", "CLASSES", 1, "class_art", 840, 1, nullptr, true},
    };
    runScene(StartScene::createScene());
    ShopScene* shop = openShopFromHome();
    ASSERT_NE(shop, nullptr);
    settleScreens();
    expectMoneyAgrees();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(tapTab(shop, step.tab));
        frames.step();
        const size_t before = purchaseRequests();
        lastAnswer.clear();
        ASSERT_TRUE(ui.tap(buyOf(shop, step.row)));
        ASSERT_TRUE(shop->getLoadingPopup()->isVisible());
        if (step.leaveBeforeAnswer) {
            ASSERT_TRUE(pumpUntil([&] { return purchaseRequests() > before; }));
            input.pressBack();
            ASSERT_TRUE(finishTransition());
            ASSERT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
            lateAnswers->open();
        }
        ASSERT_TRUE(answered(before));
        settleScreens();
        EXPECT_EQ(serverChips(), step.chipsLeft);
        EXPECT_EQ(balance(step.good), step.held);
        expectMoneyAgrees();
        if (!step.leaveBeforeAnswer) {
            EXPECT_FALSE(shop->getLoadingPopup()->isVisible());
            EXPECT_EQ(popupMessage(shop), step.message);
            if (shop->getErrorPopup() && shop->getErrorPopup()->isVisible()) {
                ASSERT_TRUE(ui.tap(shop->getErrorPopup()->getButton1()));
                frames.advance(0.4f);
            }
        }
    }
    EXPECT_EQ(purchaseRequests(), 6u);
}

}  // namespace
}  // namespace shoptest
