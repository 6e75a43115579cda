#pragma once

// The fixture of the shop's tests: the game fixture signed in as user 42, the store running
// the catalogue the game builds from the product list in data/products.json, and a loopback
// back end that keeps the user's chips: a purchase takes the product's price when the chips
// cover it (else 400), and the profile reports the chips left. Frames are 1/60 s.

#include <map>
#include <mutex>
#include <string>

#include "GameFixture.h"

namespace engine {
class MenuItem;
class Node;
class TableViewCell;
}  // namespace engine

class ShopScene;

namespace shoptest {

constexpr int kUserId = 42;

class ShopTest : public testsupport::GameFixture {
protected:
    ShopTest();

    void SetUp() override;
    void startStore() override;

    /// The chips the back end and the local store start with.
    void setChips(int chips);
    int serverChips() const;
    /// The local store's balance of `itemId`.
    static int balance(const std::string& itemId);
    /// Scripts the back end: profile and purchase routes backed by the server's chips.
    void scriptBackend();

    /// Builds the shop and runs it as the first scene.
    ShopScene* showShop();
    /// Taps the tab whose text is `text` through the real touch path.
    bool tapTab(ShopScene* shop, const std::string& text);
    /// The shown row `idx` of the list, or null.
    static engine::TableViewCell* row(ShopScene* shop, long idx);
    /// The text of the label named `name` in `node` ("<none>" when missing).
    static std::string labelText(engine::Node* node, const std::string& name);
    /// The BUY item of row `idx`, or null.
    static engine::MenuItem* buyOf(ShopScene* shop, long idx);
    /// Runs frames until the purchase's answer has come and the popups have faded.
    bool waitForAnswer(ShopScene* shop);
    /// The chip counter's label text ("<none>" without a counter).
    static std::string counterText(ShopScene* shop);
    /// The error popup's message ("<none>" while there is no visible popup).
    static std::string popupMessage(ShopScene* shop);
    /// The purchase requests the back end received.
    size_t purchaseRequests() const;

    /// Prices by back-end product id (data/products.json).
    std::map<std::string, int> prices;
    mutable std::mutex serverMutex;
    int chipsOnServer = 0;
};

}  // namespace shoptest
