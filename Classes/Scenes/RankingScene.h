#pragma once

#include "ApiManager.h"
#include "Scenes/MenuListScene.h"
#include "engine/base/Value.h"

namespace engine {
class Node;
class Scene;
class TableViewCell;
}  // namespace engine

/// Orders leaderboard rows ascending by their integer "rank"; a row without "rank" comes
/// after every ranked row. A strict weak ordering for any mix of rows.
bool compareScore(const engine::Value& a, const engine::Value& b);

/// The leaderboard: every player of the back end's "LeaderboardList.plist" cache in a list
/// (place, name, avatar, flag and score), the player's own row marked "YOU", and a panel at
/// the bottom with the player's own rank, name and score. The back end is asked only when the
/// cache holds nothing; every new cache rebuilds the list. Back returns to the home screen.
class RankingScene : public MenuListScene, public ApiManagerDelegate {
public:
    /// A new scene (autoreleased) holding a fresh leaderboard; null when it cannot be made.
    static engine::Scene* createScene();
    /// A new leaderboard layer (autoreleased), or null when `init` fails.
    CREATE_FUNC(RankingScene)
    ~RankingScene() override;

    /// Builds the screen and reads the list; false only when the base layer fails.
    bool init() override;
    /// Unregisters from the back-end client and removes the key listener, then the base exit.
    void onExit() override;

    /// The row of entry `idx`, recycled or new.
    engine::TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) override;
    long numberOfCellsInTableView(CustomTableView* table) override;

    /// A new leaderboard cache: the list is read again.
    void didParseRanking() override;

    /// Reads the cache, and asks the back end for the first page when it holds nothing.
    void reloadData();
    /// Rebuilds `entries` from the cache (with the player's own row) and reloads the list;
    /// false when the cache is missing or empty.
    bool reloadList();
    /// Shrinks the list by the banner's share of the visible height and lifts the panel
    /// (a banner arriving does the same).
    void updateViewWithBanner() override;

    const engine::ValueVector& getEntries() const { return entries; }
    engine::Node* getUserPanel() const { return userPanel; }

protected:
    RankingScene() = default;

    /// Builds the bottom panel from `user`.
    void buildUserPanel();

    engine::Node* userPanel = nullptr;
    engine::ValueVector entries;
    engine::ValueMap user;
};
