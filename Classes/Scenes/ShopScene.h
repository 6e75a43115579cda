#pragma once

#include <string>
#include <vector>

#include "AdsManager.h"
#include "ApiManager.h"
#include "Helpers/BaseSceneLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "Helpers/TableView/CustomTableViewDataSource.h"
#include "Helpers/TableView/CustomTableViewDelegate.h"
#include "engine/base/Geometry.h"

namespace engine {
class Menu;
class Ref;
class RenderTexture;
class Scene;
class TableViewCell;
}  // namespace engine
namespace store {
class VirtualCategory;
}  // namespace store

class ErrorPopupLayer;
class LoadingPopupLayer;

/// The shop: one tab per store category (read from right to left in store order, the leftmost
/// selected), the goods of the selected category in rows with their price in chips and BUY,
/// and the chip counter. A sale goes to the back end first; only its success lets the local
/// store take the chips and give the good, which the back-end client does whatever screen
/// shows by then: the shop only shows it. A tap on a row opens the item's detail over a
/// blurred copy of the screen. Back (button or back key) leads to the home screen.
class ShopScene : public BaseSceneLayer,
                  public CustomTableViewDelegate,
                  public CustomTableViewDataSource,
                  public ApiManagerDelegate,
                  public AdsManagerDelegate {
public:
    /// Height of a row in points.
    static constexpr float kRowHeight = 60.f;
    /// The messages of the error popup.
    static const char* const kNotEnoughChipsText;
    static const char* const kSomethingWrongText;
    /// Shown when the back end sold a good that the local store then refused to sell: the
    /// good is given anyway and the chips follow from the back end's profile.
    static const char* const kPurchaseKeptText;

    /// A new scene (autoreleased) holding a fresh shop layer; null when it cannot be made.
    static engine::Scene* createScene();
    /// A new shop layer (autoreleased); the result of `init` is not tested.
    static ShopScene* create();

    ~ShopScene() override;

    /// Builds the screen; false only when the layer's set-up fails.
    bool init() override;
    /// Removes the screen's key listener, then the base layer's exit.
    void onExit() override;

    void didReceiveBannerAd() override;
    void didHideBannerAd() override;
    /// The back end's answer to a purchase: the popups follow only the purchase this screen
    /// waits for; every successful one redraws the rows.
    void didBuyProduct(const char* itemId, bool success) override;

    void scrollViewDidScroll(CustomScrollView* view) override;
    void scrollViewDidZoom(CustomScrollView* view) override;
    /// Opens the detail popup of the touched row's item.
    void tableCellTouched(CustomTableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(CustomTableView* table, long idx) override;
    engine::TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) override;
    long numberOfCellsInTableView(CustomTableView* table) override;

    void didClickTab(engine::Ref* sender);
    void reloadTable();
    /// BUY of a row; the sender's tag is the row index + 1.
    void didClickBuy(engine::Ref* sender);
    /// Starts the back-end purchase of one store item priced in chips.
    void buyItem(const char* itemId);
    /// Shows "Oops, something went wrong, please try again.".
    void showErrorPopup();
    void updateViewWithBanner();
    void didClickBack();

    CustomTableView* getTableView() const { return tableView; }
    engine::Menu* getTabMenu() const { return tabMenu; }
    LoadingPopupLayer* getLoadingPopup() const { return loadingPopup; }
    ErrorPopupLayer* getErrorPopup() const { return errorPopup; }
    int getSelectedCategory() const { return selectedCategory; }
    /// The item whose purchase waits for the back end ("" when none).
    const std::string& getPendingItemId() const { return pendingItemId; }

protected:
    /// Registers the screen with the back-end client and the ads manager.
    ShopScene();

    /// The item id at `idx` of the selected category ("" when there is none).
    std::string itemIdAt(long idx) const;
    /// Shows the error popup with `message`, making it on first use.
    void showMessage(const char* message);
    /// Builds a new row with its named children.
    engine::TableViewCell* newCell();

    engine::Size visibleSize;
    CustomTableView* tableView = nullptr;
    engine::Menu* tabMenu = nullptr;
    LoadingPopupLayer* loadingPopup = nullptr;
    ErrorPopupLayer* errorPopup = nullptr;
    engine::RenderTexture* renderTexture = nullptr;
    /// The store's categories as they stood at init, each retained.
    std::vector<store::VirtualCategory*> categories;
    int selectedCategory = 0;
    std::string pendingItemId;
};
