#pragma once

#include <memory>

#include "AdsManager.h"
#include "ApiManager.h"
#include "Helpers/BaseSceneLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "Helpers/TableView/CustomTableViewDataSource.h"
#include "Helpers/TableView/CustomTableViewDelegate.h"
#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {
class Label;
class Menu;
class Node;
class Ref;
class RenderTexture;
class Scene;
class TableViewCell;
namespace network {
class HttpResponse;
}  // namespace network
}  // namespace engine

class ErrorPopupLayer;
class LoadingPopupLayer;

/// The home screen: leads to the leaderboard, the shop, the awards, the settings and the
/// new-game choice, and lists the player's versus games in three tabs (INVITES, CURRENT,
/// PAST) read from the back-end client's "GameList.plist" cache. An invitation can be played
/// or declined. The screen handles no back key.
class StartScene : public BaseSceneLayer,
                   public ApiManagerDelegate,
                   public CustomTableViewDelegate,
                   public CustomTableViewDataSource,
                   public AdsManagerDelegate {
public:
    /// Tab tags.
    static constexpr int kTabInvites = 1;
    static constexpr int kTabCurrent = 2;
    static constexpr int kTabPast = 3;
    /// Height of a game row in points.
    static constexpr float kRowHeight = 60.f;
    /// Seconds a successful decline may wait for the refreshed games before the loading
    /// popup is taken down anyway (the client's requests time out after 60 s).
    static constexpr float kDeclineRefreshTimeout = 65.f;

    /// A new scene (autoreleased) holding a fresh home screen layer; null when it cannot be made.
    static engine::Scene* createScene();
    /// A new home screen layer (autoreleased), or null when `init` fails.
    CREATE_FUNC(StartScene)

    ~StartScene() override;

    void onEnter() override;
    /// The base layer's step, then unused sprite frames are dropped.
    void onEnterTransitionDidFinish() override;
    /// The base layer's exit; unused sprite frames (only after leaving for another menu
    /// screen) and unused textures are dropped.
    void onExit() override;
    /// Builds the screen, fills the lists from the cache and asks for the games.
    bool init() override;

    /// The banner arrived: the list makes room for it.
    void didReceiveBannerAd() override;
    void scrollViewDidScroll(CustomScrollView* view) override;
    void scrollViewDidZoom(CustomScrollView* view) override;

    /// A tap on a row: a past game opens its result.
    void tableCellTouched(CustomTableView* table, engine::TableViewCell* cell) override;
    /// (visible width, 60) for every row.
    engine::Size tableCellSizeForIndex(CustomTableView* table, long idx) override;
    /// The row of game `idx` of the selected tab, recycled or new.
    engine::TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) override;
    /// Number of games in the selected tab (0 for an unknown tab).
    long numberOfCellsInTableView(CustomTableView* table) override;

    /// Answer to a decline: a failure takes the loading popup down.
    void didUpdateGame(engine::network::HttpResponse* response, bool success) override;
    /// The games were cached: the lists are read again and shown.
    void didParseGames() override;

    /// Fills the lists from the cache file, then asks the back end for the games.
    void reloadData();
    /// Asks for the first page of games, unforced.
    void updateData();
    /// Reloads the list and shows either it or "NO GAMES FOUND".
    void reloadTable();
    /// Shrinks the list by the banner's share of the visible height and reloads it.
    void updateViewWithBanner();

    void didClickSettings(engine::Ref* sender);
    void didClickRanking(engine::Ref* sender);
    void didClickShop(engine::Ref* sender);
    void didClickAwards(engine::Ref* sender);
    void didClickStartNewGame(engine::Ref* sender);
    /// Selects the tab of the tapped tab item.
    void didClickTab(engine::Ref* sender);
    /// Starts the invitation of the tapped row's tag (index + 1).
    void didClickPlay(engine::Ref* sender);
    /// Declines the invitation of the tapped row's tag (index + 1).
    void didClickDecline(engine::Ref* sender);

    int getSelectedTab() const { return selectedTab; }
    const engine::ValueVector& getInvitedGames() const { return *invitedGames; }
    const engine::ValueVector& getCreatedGames() const { return *createdGames; }
    const engine::ValueVector& getPastGames() const { return *pastGames; }
    CustomTableView* getTableView() const { return tableView; }
    engine::Label* getNoGamesLabel() const { return noGamesLabel; }
    engine::Menu* getTabMenu() const { return tabMenu; }
    LoadingPopupLayer* getLoadingPopup() const { return loadingPopup; }
    /// The popup that tells the player a screen could not be opened (null until needed).
    ErrorPopupLayer* getErrorPopup() const { return errorPopup; }

protected:
    /// Registers the screen with the ads manager and the back-end client.
    StartScene();

    /// The games of the selected tab (an empty list for an unknown tab).
    const engine::ValueVector& selectedGames() const;
    /// Replaces the three lists by the groups of the cache file (as the file reader keeps it,
    /// not copied); false when it has no entries.
    bool readGameList();
    /// Builds a new row with its named children.
    engine::TableViewCell* newCell();
    /// Rebuilds the row's "btnMenu" for game `game` at `idx` of the selected tab.
    void rebuildButtons(engine::TableViewCell* cell, long idx, const engine::ValueMap& game, const engine::ValueMap& me,
                        const engine::ValueMap& other);
    /// Leaves for `scene` with the menus' fade (null: logs `what`, stays and tells the player).
    void leaveFor(engine::Scene* scene, const char* what);
    /// Shows "Something went wrong, please try again." with OK; the home screen stays.
    void tellScreenFailed();

    engine::Node* contentNode = nullptr;
    engine::Menu* tabMenu = nullptr;
    engine::Size visibleSize;
    engine::Label* noGamesLabel = nullptr;
    /// The games cache as last read, shared with the file reader; the three lists point into it.
    std::shared_ptr<const engine::ValueMap> gameList;
    const engine::ValueVector* createdGames;
    const engine::ValueVector* pastGames;
    const engine::ValueVector* invitedGames;
    CustomTableView* tableView = nullptr;
    engine::RenderTexture* renderTexture = nullptr;
    LoadingPopupLayer* loadingPopup = nullptr;
    ErrorPopupLayer* errorPopup = nullptr;
    bool releaseFramesOnExit = false;
    int selectedTab = kTabInvites;
};
