/*
 * Plays the shop screen as a player would, tapping tabs, rows and BUY, against a scripted back end
 * and the local store. A purchase runs from the tap to a POST; waitForAnswer then pumps until the
 * shop has no pending item, and after that the store's balance, the back end's chips, the counter
 * and the popups are compared. The first back-end route that matches gives the answer, so a test
 * needing a special one clears the script, adds its own route and calls scriptBackend last. Rows
 * and their buttons are looked up afresh through row and buyOf, because a sale redraws the rows.
 */
#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "ApiManager.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/SelectLevelLayer.h"
#include "Helpers/PopupLayer.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Scenes/Layers/ShopDetailLayer.h"
#include "Scenes/NewGameScene.h"
#include "Scenes/ShopScene.h"
#include "Scenes/StartScene.h"
#include "ShopTestSupport.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"
#include "engine/testing/NodeFinder.h"
#include "store/StoreInventory.h"

using engine::Label;
using engine::MenuItem;
using engine::Node;
using testbackend::ScriptedAnswer;

namespace shoptest {
namespace {

// The texts of the tabs from left to right on screen.
std::vector<std::string> tabTexts(ShopScene* shop) {
    // The order of the menu's children need not be the order on screen, so the tabs are collected
    // first and then sorted by x. Children that are not menu items are passed over.
    std::vector<MenuItem*> tabs;
    for (Node* child : shop->getTabMenu()->getChildren()) {
        if (auto* tab = dynamic_cast<MenuItem*>(child)) tabs.push_back(tab);
    }
    std::sort(tabs.begin(), tabs.end(),
              [](MenuItem* a, MenuItem* b) { return a->getPositionX() < b->getPositionX(); });
    std::vector<std::string> texts;
    for (MenuItem* tab : tabs) {
        std::vector<Label*> labels = engine::UiHarness::findLabelsContaining(tab, "");
        texts.push_back(labels.empty() ? "<none>" : labels.front()->getString());
    }
    return texts;
}

// Adds to the common fixture a search for the detail popup and a way to delay chosen sales. The
// delay opens a gap between the back end's charge and its answer, in which a test can change the
// local state or check what the shop shows while it waits.
class ShopSceneTest : public ShopTest {
protected:
    // Looks only at the shop's direct children and returns null when no detail popup is there.
    // Tests use the null to prove that closing removes the popup and does not just hide it.
    ShopDetailLayer* detailOf(ShopScene* shop) {
        for (Node* child : shop->getChildren()) {
            if (auto* detail = dynamic_cast<ShopDetailLayer*>(child)) return detail;
        }
        return nullptr;
    }
    // The purchases of the given back-end products are answered after their delays, the
    // others at once.
    void slowPurchases(const std::vector<std::pair<std::string, std::chrono::milliseconds>>& slow) {
        // SetUp has already added the ordinary routes, and those would answer first. The script is
        // therefore emptied, the slow products go in ahead, and scriptBackend puts the ordinary
        // routes behind them for everything else.
        backend.clearScript();
        for (const auto& entry : slow) {
            // Price and delay are copied into the callback because the route outlives this loop
            // and the caller's list.
            const int price = prices[entry.first];
            const std::chrono::milliseconds delay = entry.second;
            backend.on("POST", "/api/users/42/purchases/" + entry.first,
                       ScriptedAnswer::computed([this, price, delay](const testbackend::RecordedRequest&) {
                           std::lock_guard<std::mutex> lock(serverMutex);
                           // The chips go when the request arrives, not when the answer leaves:
                           // with {"4", 300 ms} serverChips falls from 1000 to 910 while the
                           // client is still waiting. The good is not entered in goodsOnServer, so
                           // tests on these routes check it through balance.
                           chipsOnServer -= price;
                           return ScriptedAnswer::json(200, "{}").withDelay(delay);
                       }).always());
        }
        scriptBackend();
    }
};

// Category 3 is the leftmost of the four tabs and the one selected on opening, so position on
// screen and category number run in opposite directions.
TEST_F(ShopSceneTest, TabsReadFromTheLastCategoryAndTheLeftmostIsSelected) {
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(tabTexts(shop), (std::vector<std::string>{"CLASSES", "COINS", "POWERUPS", "SPECIAL"}));
    EXPECT_EQ(shop->getSelectedCategory(), 3);
    // The selected tab is the one that is disabled, so isEnabled tells which tab is current.
    EXPECT_FALSE(engine::UiHarness::findMenuItem(shop->getTabMenu(), "tabCLASSES")->isEnabled());
    // Four tabs still fit on the screen.
    const float W = engine::Director::getInstance()->getVisibleSize().width;
    for (Node* tab : shop->getTabMenu()->getChildren()) {
        // The box is in the menu's own coordinates. Both edges go through the menu to world space
        // before they can be compared with the screen's width.
        const engine::Rect box = tab->getBoundingBox();
        const float left = shop->getTabMenu()->convertToWorldSpace(engine::Vec2(box.getMinX(), 0.f)).x;
        const float right = shop->getTabMenu()->convertToWorldSpace(engine::Vec2(box.getMaxX(), 0.f)).x;
        EXPECT_GE(left, 0.f) << tab->getName();
        EXPECT_LE(right, W) << tab->getName();
    }

    struct Row {
        const char* name;
        const char* price;
    };
    struct Tab {
        const char* text;
        std::vector<Row> rows;
    };
    const Tab tabs[] = {
        {"COINS", {{"Euro", "90"}, {"Dime", "120"}}},
        {"POWERUPS", {{"Anti-slip", "20"}, {"Magnet shield", "25"}, {"Magnet shield x3", "50"}}},
        // Goods sold through the market have no price in chips and no chips icon.
        {"SPECIAL", {{"No ads", ""}, {"Purse", ""}}},
        {"CLASSES", {{"Science class", "500"}, {"Art class", "500"}}},
    };
    for (const Tab& tab : tabs) {
        SCOPED_TRACE(tab.text);
        ASSERT_TRUE(tapTab(shop, tab.text));
        frames.step();
        EXPECT_FALSE(engine::UiHarness::findMenuItem(shop->getTabMenu(), std::string("tab") + tab.text)->isEnabled());
        // The loop below visits only the expected rows, so an extra row would go unnoticed without
        // this count. It is an ASSERT because a missing row would leave nothing to look at.
        ASSERT_EQ(shop->numberOfCellsInTableView(shop->getTableView()), static_cast<long>(tab.rows.size()));
        for (size_t i = 0; i < tab.rows.size(); ++i) {
            engine::TableViewCell* cell = row(shop, static_cast<long>(i));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(labelText(cell, "nameLbl"), tab.rows[i].name);
            EXPECT_EQ(labelText(cell, "priceLbl"), tab.rows[i].price);
            // Wrapping the price in std::string makes != compare the texts; two const char
            // pointers would be compared by address.
            EXPECT_EQ(cell->getChildByName("chipsSprite")->isVisible(), std::string(tab.rows[i].price) != "");
            EXPECT_TRUE(buyOf(shop, static_cast<long>(i))->isEnabled());
            // Nothing has been bought yet, so no row may show the badge with the number held.
            EXPECT_FALSE(cell->getChildByName("countBgSprite")->isVisible());
        }
    }
}

// Each case spends from what the one before it left: 1000 - 20 = 980, - 50 = 930, - 90 = 840, -
// 500 = 340. Changing a price or the order of the cases changes every chipsLeft after it.
TEST_F(ShopSceneTest, BuyingWithChipsLeavesTheBackEndTheStoreAndTheCounterAgreeing) {
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    struct Case {
        const char* tab;
        long row;
        const char* good;   // the balance that changes
        int balance;        // its balance afterwards
        bool lifetime;      // BUY is disabled afterwards
        int chipsLeft;
    };
    const Case cases[] = {
        {"POWERUPS", 0, "powerup_anti_slip", 1, false, 980},
        {"POWERUPS", 2, "powerup_magnet_shield", 3, false, 930},
        {"COINS", 0, "coin_euro", 1, true, 840},
        {"CLASSES", 0, "class_science", 1, true, 340},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.good);
        ASSERT_TRUE(tapTab(shop, c.tab));
        frames.step();
        ASSERT_TRUE(ui.tap(buyOf(shop, c.row)));
        // Checked straight after the tap, before anything is pumped, so the answer cannot have
        // closed the loading popup yet.
        EXPECT_TRUE(shop->getLoadingPopup()->isVisible());
        ASSERT_TRUE(waitForAnswer(shop));
        EXPECT_EQ(balance(c.good), c.balance);
        EXPECT_EQ(serverChips(), c.chipsLeft);
        EXPECT_EQ(balance("currency_chips"), c.chipsLeft);
        EXPECT_EQ(counterText(shop), std::to_string(c.chipsLeft));
        // The button is fetched again because the sale redraws the rows. A lifetime good can be
        // bought once, so its BUY goes dead, while power-ups stay on sale.
        EXPECT_EQ(buyOf(shop, c.row)->isEnabled(), !c.lifetime);
        EXPECT_FALSE(shop->getLoadingPopup()->isVisible());
        EXPECT_EQ(popupMessage(shop), "<none>");
    }
    // One request for each case: the pack of three magnet shields is a single purchase although it
    // adds 3 to the balance.
    EXPECT_EQ(purchaseRequests(), 4u);
    // The single power-up's row shows the count it now holds.
    ASSERT_TRUE(tapTab(shop, "POWERUPS"));
    frames.step();
    // The count label is a child of the badge, not of the cell, so the badge is the node handed to
    // labelText.
    Node* badge = row(shop, 0)->getChildByName("countBgSprite");
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(labelText(badge, "countLbl"), "1");
}

// Two different refusals, one after the other. First both sides hold 100 chips and the shop turns
// the 500-chip class down itself, without a request. Then only the local count is raised, so the
// shop lets the purchase through and the back end turns it down.
TEST_F(ShopSceneTest, TooFewChipsAskNothingAndARefusalChangesTheSamePopupsMessage) {
    setChips(100);
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));  // Science class, 500
    frames.advance(0.4f);
    EXPECT_EQ(popupMessage(shop), ShopScene::kNotEnoughChipsText);
    EXPECT_EQ(purchaseRequests(), 0u);
    ASSERT_TRUE(ui.tap(shop->getErrorPopup()->getButton1()));
    frames.advance(0.4f);
    EXPECT_EQ(popupMessage(shop), "<none>");

    // The local store believes in 600 chips, the back end knows of 100: it refuses.
    store::StoreInventory::getInstance()->resetBalance("currency_chips", 600);
    // Kept so that the later comparison shows the second failure reusing this popup with a new
    // message, not stacking another one over it.
    ErrorPopupLayer* popup = shop->getErrorPopup();
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));
    ASSERT_TRUE(waitForAnswer(shop));
    EXPECT_EQ(shop->getErrorPopup(), popup);
    EXPECT_EQ(popupMessage(shop), ShopScene::kSomethingWrongText);
    EXPECT_EQ(purchaseRequests(), 1u);
    EXPECT_EQ(balance("class_science"), 0);
    // A refusal leaves the local count as it was: it stays at 600 and is not brought down to the
    // back end's 100.
    EXPECT_EQ(balance("currency_chips"), 600);
    EXPECT_FALSE(shop->getLoadingPopup()->isVisible());
}

TEST_F(ShopSceneTest, ALostAnswerIsAFailureThatGivesNothing) {
    backend.clearScript();
    // This route drops the connection without touching chipsOnServer, so nothing is sold here. If
    // the client asks for the profile again it still reads 1000, which is why the last check holds
    // either way.
    backend.on("POST", "/api/users/42/purchases/[0-9]+", ScriptedAnswer::drop().always());
    scriptBackend();
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(ui.tap(buyOf(shop, 1)));  // Art class
    ASSERT_TRUE(waitForAnswer(shop));
    EXPECT_EQ(popupMessage(shop), ShopScene::kSomethingWrongText);
    EXPECT_FALSE(shop->getLoadingPopup()->isVisible());
    EXPECT_EQ(balance("class_art"), 0);
    EXPECT_EQ(balance("currency_chips"), 1000);
}

TEST_F(ShopSceneTest, MarketGoodsAreNeitherSentToTheBackEndNorCharged) {
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "SPECIAL"));
    frames.step();
    // The error popup has to be closed in each round, or it would lie over the next row's BUY.
    for (long idx : {0L, 1L}) {  // no ads, a chips pack
        SCOPED_TRACE(idx);
        ASSERT_TRUE(ui.tap(buyOf(shop, idx)));
        frames.advance(0.4f);
        EXPECT_EQ(popupMessage(shop), ShopScene::kSomethingWrongText);
        ASSERT_TRUE(ui.tap(shop->getErrorPopup()->getButton1()));
        frames.advance(0.4f);
    }
    // A request sent by mistake would need time to arrive, so the network gets a moment before the
    // count is expected to be zero.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(purchaseRequests(), 0u);
    EXPECT_EQ(balance("no_ads"), 0);
    EXPECT_EQ(balance("currency_chips"), 1000);
}

TEST_F(ShopSceneTest, AGoodTheBackEndSoldIsGivenEvenWhenTheLocalStoreRefusesIt) {
    // The delay keeps the answer away until the local chips have been lowered. At the tap the shop
    // still sees 1000 chips and sends the purchase; when the answer comes, 10 chips no longer
    // cover the price of 90.
    slowPurchases({{"4", std::chrono::milliseconds(300)}});
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "COINS"));
    frames.step();
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));  // Euro, 90
    // Before the answer, the local chips drop below the price.
    store::StoreInventory::getInstance()->resetBalance("currency_chips", 10);
    ASSERT_TRUE(waitForAnswer(shop));
    EXPECT_EQ(balance("coin_euro"), 1);
    EXPECT_EQ(popupMessage(shop), ShopScene::kPurchaseKeptText);
    EXPECT_FALSE(buyOf(shop, 0)->isEnabled());
    // The back end's profile brings the chips up to date.
    EXPECT_EQ(serverChips(), 910);
    // The store ends at the back end's 1000 - 90 = 910, not at the 10 set above, so the refresh
    // replaces the local count and does not subtract from it.
    EXPECT_EQ(balance("currency_chips"), 910);
    EXPECT_EQ(counterText(shop), "910");
}

// The loading and error popups follow only the purchase this shop waits for; every sale the
// back end confirms gives its good (the client does that) and redraws the rows.
TEST_F(ShopSceneTest, ThePopupsFollowOnlyItsOwnPurchaseAndEverySaleReachesTheRows) {
    using std::chrono::milliseconds;
    // The two delays leave about 400 ms between the answers, in which the other purchase is
    // finished and the shop's own is still open. The dime, product 5, has no delay and uses the
    // ordinary route.
    slowPurchases({{"2", milliseconds(300)}, {"4", milliseconds(700)}});
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "COINS"));
    frames.step();
    // A sale with no purchase waiting here: the good is given and its row shows it.
    {
        engine::LogCapture log;
        // Calling the client directly goes past the BUY button, so the shop has no pending item
        // and must leave its popups alone.
        ApiManager::getInstance()->buyProduct("coin_dime", "5");
        ASSERT_TRUE(pumpUntil([&log] { return log.contains("SUCCEED BUY PRODUCT"); }));
        frames.advance(0.4f);
        EXPECT_EQ(balance("coin_dime"), 1);
        EXPECT_FALSE(buyOf(shop, 1)->isEnabled());
        EXPECT_FALSE(shop->getLoadingPopup()->isVisible());
        EXPECT_EQ(popupMessage(shop), "<none>");
    }

    // Another purchase's answer comes while the shop waits for its own.
    engine::LogCapture log;
    // Sent before the Euro and answered sooner. The fresh log capture matters: the dime's success
    // line in an older one would end the wait below at once.
    ApiManager::getInstance()->buyProduct("powerup_anti_slip", "2");
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));  // Euro, answered later
    ASSERT_EQ(shop->getPendingItemId(), "coin_euro");
    ASSERT_TRUE(pumpUntil([&log] { return log.contains("SUCCEED BUY PRODUCT"); }));
    frames.step();
    EXPECT_EQ(shop->getPendingItemId(), "coin_euro");
    EXPECT_TRUE(shop->getLoadingPopup()->isVisible());
    EXPECT_EQ(balance("powerup_anti_slip"), 1);
    ASSERT_TRUE(waitForAnswer(shop));
    EXPECT_EQ(balance("coin_euro"), 1);
    EXPECT_EQ(popupMessage(shop), "<none>");
    // Dime, anti-slip and Euro are all charged, whoever started the purchase: 1000 - 120 - 20 - 90
    // = 770.
    EXPECT_EQ(serverChips(), 1000 - 120 - 20 - 90);
    EXPECT_EQ(balance("currency_chips"), serverChips());
}

// Follows the popup through its life: opened by a tap on the row outside BUY, blocking what lies
// below, then closed, after which the same BUY works again.
TEST_F(ShopSceneTest, TheDetailPopupShowsTheItemOverABlurredCopyAndCloseRemovesIt) {
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "COINS"));
    frames.step();
    input.tapNode(row(shop, 0));
    frames.step();
    ShopDetailLayer* detail = detailOf(shop);
    ASSERT_NE(detail, nullptr);
    // The largest possible z-order keeps the popup above every other child of the shop.
    EXPECT_EQ(detail->getLocalZOrder(), INT_MAX);
    EXPECT_EQ(detail->getOpacity(), 170);
    EXPECT_EQ(label(detail, ShopDetailLayer::kNameLabelName)->getString(), "Euro");
    EXPECT_EQ(label(detail, ShopDetailLayer::kDescriptionLabelName)->getString(), "A shiny euro");
    Label* price = label(detail, ShopDetailLayer::kPriceLabelName);
    EXPECT_EQ(price->getString(), "90");
    Node* chips = find(detail, ShopDetailLayer::kChipsIconName);
    ASSERT_NE(chips, nullptr);
    // The icon must start to the right of the price text. The price's position is taken as its
    // centre, so half its width is added to reach the right edge.
    EXPECT_GT(chips->getPositionX(), price->getPositionX() + 0.5f * price->getContentSize().width);
    EXPECT_TRUE(find(detail, ShopDetailLayer::kPictureName)->isVisible());
    bool blurred = false;
    // Once a matching sprite is found, blurred stays true. The copy sits at z-order -1 so that it
    // is drawn behind the rest of the popup.
    for (Node* child : detail->getChildren()) blurred |= dynamic_cast<engine::Sprite*>(child) && child->getLocalZOrder() == -1;
    EXPECT_TRUE(blurred);

    // The popup swallows touches: BUY below it does nothing.
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));
    // The tap itself reports success even though the popup takes the touch, so only the number of
    // requests, after some time for one to arrive, shows that BUY did nothing.
    pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(purchaseRequests(), 0u);

    // The tap on BUY was one the popup took while it appeared: the player looks before closing.
    frames.advance(PopupLayer::APPEARING_SECONDS);
    ASSERT_TRUE(ui.tapItemNamed(detail, ShopDetailLayer::kCloseButtonName));
    frames.step();
    EXPECT_EQ(detailOf(shop), nullptr);
    // The same button now sells the Euro, which shows that the earlier tap failed because of the
    // popup and not because of the button.
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));
    ASSERT_TRUE(waitForAnswer(shop));
    EXPECT_EQ(balance("coin_euro"), 1);
}

TEST_F(ShopSceneTest, TheDetailOfAGoodWithoutPictureOrChipsPriceShowsNeither) {
    ShopScene* shop = showShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(tapTab(shop, "SPECIAL"));
    frames.step();
    input.tapNode(row(shop, 1));  // the chips pack
    frames.step();
    ShopDetailLayer* detail = detailOf(shop);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(label(detail, ShopDetailLayer::kNameLabelName)->getString(), "Purse");
    EXPECT_EQ(label(detail, ShopDetailLayer::kPriceLabelName)->getString(), "");
    // The two missing parts differ: the chips icon is not in the popup at all, while the picture
    // node exists and is hidden.
    EXPECT_EQ(find(detail, ShopDetailLayer::kChipsIconName), nullptr);
    EXPECT_FALSE(find(detail, ShopDetailLayer::kPictureName)->isVisible());
}

TEST_F(ShopSceneTest, TheHomeScreensShopButtonOpensTheShopAndBackReturnsHome) {
    runScene(StartScene::createScene());
    ASSERT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
    frames.advance(0.5f);
    ASSERT_TRUE(ui.tapItemNamed(runningRoot(), "shopButton"));
    // The running root is asked for only after the transition has finished, since until then the
    // new screen need not be the running one.
    ASSERT_TRUE(finishTransition());
    ASSERT_NE(dynamic_cast<ShopScene*>(runningRoot()), nullptr);
    input.pressBack();
    ASSERT_TRUE(finishTransition());
    EXPECT_NE(dynamic_cast<StartScene*>(runningRoot()), nullptr);
}

// Follows one world from locked to playable across five screens. The default 1000 chips cover the
// 500 for Science, so nothing has to be set up first.
TEST_F(ShopSceneTest, ALockedWorldBoughtThroughBuyIsUnlockedAndItsFirstLevelOpens) {
    // Used twice, before and after the purchase, because the game leaves this screen in between
    // and the layer has to be found again in the new one.
    auto openWorlds = [this]() -> SelectWorldLayer* {
        if (!ui.tapItemNamed(runningRoot(), NewGameScene::kLonelyButtonName)) return nullptr;
        frames.step();
        auto* worlds = dynamic_cast<SelectWorldLayer*>(
            engine::NodeFinder::findAll(runningRoot(), [](Node* node) {
                return dynamic_cast<SelectWorldLayer*>(node) != nullptr;
            }).front());
        if (!worlds) return nullptr;
        frames.advance(PopupLayer::APPEARING_SECONDS);  // the player sees it before tapping
        // Science, right of Math.
        ui.tapItemNamed(worlds, SelectWorldLayer::kRightArrowName);
        // The arrow moves to the next world over some time; the index and the buttons are read
        // only after that.
        frames.advance(0.6f);
        return worlds;
    };
    runScene(NewGameScene::createScene());
    SelectWorldLayer* worlds = openWorlds();
    ASSERT_NE(worlds, nullptr);
    // Math is index 0, so one step to the right gives 1.
    ASSERT_EQ(worlds->getCurrentIndex(), 1);
    MenuItem* buy = engine::UiHarness::findMenuItem(worlds, SelectWorldLayer::kBuyButtonName);
    ASSERT_TRUE(buy->isVisible());
    ASSERT_TRUE(ui.tap(buy));
    ASSERT_TRUE(finishTransition());
    auto* shop = dynamic_cast<ShopScene*>(runningRoot());
    ASSERT_NE(shop, nullptr);
    // The classes are the leftmost tab, shown first.
    EXPECT_EQ(labelText(row(shop, 0), "nameLbl"), "Science class");
    ASSERT_TRUE(ui.tap(buyOf(shop, 0)));
    ASSERT_TRUE(waitForAnswer(shop));
    EXPECT_EQ(balance("class_science"), 1);

    // Back home, a new game alone: Science is unlocked and its first level opens.
    input.pressBack();
    ASSERT_TRUE(finishTransition());
    ASSERT_TRUE(ui.tapItemNamed(runningRoot(), "startNewGameButton"));
    ASSERT_TRUE(finishTransition());
    worlds = openWorlds();
    ASSERT_NE(worlds, nullptr);
    // BUY and PLAY take each other's place: the good now held locally hides the first and shows
    // the second.
    EXPECT_FALSE(engine::UiHarness::findMenuItem(worlds, SelectWorldLayer::kBuyButtonName)->isVisible());
    MenuItem* play = engine::UiHarness::findMenuItem(worlds, SelectWorldLayer::kPlayButtonName);
    ASSERT_TRUE(play->isVisible());
    ASSERT_TRUE(ui.tap(play));
    frames.step();
    Node* levels = nullptr;
    // The search goes through the whole running scene and the last match is kept. With no match
    // levels stays null and the ASSERT below stops the test.
    for (Node* node : engine::NodeFinder::findAll(runningRoot(), [](Node* n) {
             return dynamic_cast<SelectLevelLayer*>(n) != nullptr;
         })) {
        levels = node;
    }
    ASSERT_NE(levels, nullptr);
    frames.advance(0.5f);
    ASSERT_TRUE(ui.tapItemNamed(levels, SelectLevelLayer::kPlayButtonName));
    ASSERT_TRUE(finishTransition());
    auto* level = dynamic_cast<GameScene*>(runningRoot());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getWorld(), "Science");
    // Levels count from zero, so 0 is the first one.
    EXPECT_EQ(level->getLevel(), 0);
}

}  // namespace
}  // namespace shoptest
