#pragma once

#include "AdsManager.h"
#include "Helpers/BaseSceneLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "Helpers/TableView/CustomTableViewDataSource.h"
#include "Helpers/TableView/CustomTableViewDelegate.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
class TableViewCell;
}  // namespace engine

/// What the awards screen and the leaderboard share: a menu screen (HUD, backdrop, title, back
/// button and key to the home screen) around one list of rows of 60 points that are not
/// tapped, which makes room when a banner arrives. Registered with the ads manager from
/// construction to destruction.
class MenuListScene : public BaseSceneLayer,
                      public CustomTableViewDelegate,
                      public CustomTableViewDataSource,
                      public AdsManagerDelegate {
public:
    /// Height of a row in points.
    static constexpr float kRowHeight = 60.f;

    /// Removes this layer's event listeners, then the base layer's exit.
    void onExit() override;

    void didReceiveBannerAd() override;
    void scrollViewDidScroll(CustomScrollView* view) override;
    void scrollViewDidZoom(CustomScrollView* view) override;
    /// Rows do nothing when tapped.
    void tableCellTouched(CustomTableView* table, engine::TableViewCell* cell) override;
    /// (visible width, 60) for every row.
    engine::Size tableCellSizeForIndex(CustomTableView* table, long idx) override;

    /// Makes room for the banner below the list.
    virtual void updateViewWithBanner() = 0;
    /// The home screen.
    void didClickBack();

    CustomTableView* getTableView() const { return list; }

protected:
    MenuListScene();
    ~MenuListScene() override;

    /// Takes the visible size and adds the HUD, the menus' backdrop and the title `title`.
    void addFrame(const char* title);
    /// Adds the back button, and the back key that logs each key.
    void addBackButton();
    void addBackKey();
    /// Adds the list, the screen's width by `height`, standing at `bottom`, filled top down
    /// from this screen; false when it cannot be made.
    bool addList(float height, float bottom);
    /// The divider along the top of a row `width` wide.
    static void addRowDivider(engine::Node* cell, float width);

    CustomTableView* list = nullptr;
    engine::Size visibleSize;
};
