#pragma once

#include <vector>

#include "AdsManager.h"
#include "Helpers/BaseSceneLayer.h"
#include "Helpers/TableView/CustomTableView.h"
#include "Helpers/TableView/CustomTableViewDataSource.h"
#include "Helpers/TableView/CustomTableViewDelegate.h"
#include "engine/base/Geometry.h"

class Achievement;

namespace engine {
class Scene;
class TableViewCell;
}  // namespace engine

/// The awards screen: the game's five achievements, one row each, with the icon (dimmed
/// until achieved), the name, the description and the chip reward. For display only; back
/// returns to the home screen. It asks the back end for nothing.
class AwardScene : public BaseSceneLayer,
                   public CustomTableViewDelegate,
                   public CustomTableViewDataSource,
                   public AdsManagerDelegate {
public:
    /// Height of a row in points.
    static constexpr float kRowHeight = 60.f;
    /// Icon opacity of an achievement not achieved yet (255 once achieved).
    static constexpr int kUnachievedOpacity = 150;

    /// A new scene (autoreleased) holding a fresh awards screen; null when it cannot be made.
    static engine::Scene* createScene();
    /// A new awards layer (autoreleased), or null when `init` fails.
    CREATE_FUNC(AwardScene)
    /// Unregisters from the ads manager and deletes the achievements.
    ~AwardScene() override;

    /// Builds the screen; false only when the base layer fails.
    bool init() override;
    /// Removes this layer's event listeners, then the base layer's exit.
    void onExit() override;

    void didReceiveBannerAd() override;
    void scrollViewDidScroll(CustomScrollView* view) override;
    void scrollViewDidZoom(CustomScrollView* view) override;
    /// Rows do nothing when tapped.
    void tableCellTouched(CustomTableView* table, engine::TableViewCell* cell) override;
    /// (visible width, 60) for every row.
    engine::Size tableCellSizeForIndex(CustomTableView* table, long idx) override;
    /// The row of achievement `idx`, recycled or new; the achieved flag is read anew.
    engine::TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) override;
    /// The number of achievements (5).
    long numberOfCellsInTableView(CustomTableView* table) override;

    /// Makes room for the banner below the list (each call takes another share off).
    void updateViewWithBanner();
    /// The home screen.
    void didClickBack();

    CustomTableView* getTableView() const { return list; }

protected:
    AwardScene();

    CustomTableView* list = nullptr;
    std::vector<Achievement*> achievements;
    engine::Size visibleSize;
};
