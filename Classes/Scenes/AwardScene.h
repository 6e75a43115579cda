#pragma once

#include <vector>

#include "Scenes/MenuListScene.h"

class Achievement;

namespace engine {
class Scene;
class TableViewCell;
}  // namespace engine

/// The awards screen: the game's five achievements, one row each, with the icon (dimmed
/// until achieved), the name, the description and the chip reward. For display only; back
/// returns to the home screen. It asks the back end for nothing.
class AwardScene : public MenuListScene {
public:
    /// Icon opacity of an achievement not achieved yet (255 once achieved).
    static constexpr int kUnachievedOpacity = 150;

    /// A new scene (autoreleased) holding a fresh awards screen; null when it cannot be made.
    static engine::Scene* createScene();
    /// A new awards layer (autoreleased), or null when `init` fails.
    CREATE_FUNC(AwardScene)
    /// Deletes the achievements.
    ~AwardScene() override;

    /// Builds the screen; false only when the base layer fails.
    bool init() override;

    /// The row of achievement `idx`, recycled or new; the achieved flag is read anew.
    engine::TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) override;
    /// The number of achievements (5).
    long numberOfCellsInTableView(CustomTableView* table) override;

    /// Makes room for the banner below the list (each call takes another share off).
    void updateViewWithBanner() override;

protected:
    AwardScene() = default;

    std::vector<Achievement*> achievements;
};
