#pragma once

// The fixture of the shop's tests: the game fixture signed in as user 42, the store running
// the catalogue the game builds from the product list in data/products.json with the store's
// balance events reaching the game as they do in the game, and a loopback back end that keeps
// the user's chips and goods: a purchase takes the product's price when the chips cover it
// (else 400) and gives its units of the product's item, the profile reports the chips left and
// the purchases list the goods held. A purchase of a product can be scripted to be refused, to
// lose its answer after the sale, or to be answered when the test lets it. Frames are 1/60 s.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "IAPEventHandler.h"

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
    void stopStore() override;

    /// The chips the back end and the local store start with.
    void setChips(int chips);
    int serverChips() const;
    /// The local store's balance of `itemId`.
    static int balance(const std::string& itemId);
    /// Scripts the back end: profile, purchase and purchases routes backed by the server's
    /// chips and goods.
    void scriptBackend();

    /// What the back end does with a purchase of one product.
    enum class Fault {
        /// Refuses it (422 with the error envelope) and keeps the chips.
        Refuse,
        /// Sells it, then closes the connection without an answer.
        LoseAnswer,
        /// Sells it and answers once `lateAnswers` opens.
        AnswerLate,
    };
    void setFault(const std::string& productId, Fault fault);
    /// The purchases list as the back end answers it now: one purchase per good held.
    std::string purchasesPage() const;
    /// The units of `itemId` the back end says the user holds.
    int ownedOnServer(const std::string& itemId) const;
    /// The store item ids of the goods on sale (data/products.json).
    std::vector<std::string> goodsOnSale() const;

    /// A restart of the game between two sessions: every screen, the HTTP client, the back-end
    /// client and the store go; the store starts again from what it stored, the client from the
    /// stored session, and the client asks for the profile and the purchases as the game's
    /// start does.
    void restartGame();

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
    /// Store item id and units by back-end product id (data/products.json).
    std::map<std::string, std::pair<std::string, int>> products;
    mutable std::mutex serverMutex;
    int chipsOnServer = 0;
    /// Units held by store item id.
    std::map<std::string, int> goodsOnServer;
    std::map<std::string, Fault> faults;
    std::shared_ptr<testbackend::AnswerGate> lateAnswers = std::make_shared<testbackend::AnswerGate>();
    IAPEventHandler storeBridge;
};

}  // namespace shoptest
