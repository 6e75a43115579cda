#pragma once

#include <string>
#include <vector>

#include "Scenes/Layers/CarouselPopup.h"
#include "Scenes/Layers/LevelInfo.h"

namespace engine {
class MenuItemSprite;
class Ref;
}  // namespace engine

/// The level selection popup: lists the levels of one world of "LevelsConfig.json" in a
/// turning carousel titled with the level's name, and starts the centred level (fade through
/// black). Back puts a new world selection in its place.
class SelectLevelLayer : public CarouselPopup {
public:
    /// Name of the menu of the level buttons (the other names are the carousel popup's).
    static const char* const kLevelMenuName;

    /// A new popup for the world whose "name" is `world` exactly (autoreleased); null when the
    /// popup base cannot be set up.
    static SelectLevelLayer* create(const char* world);
    /// Builds the popup; false only when the popup base fails.
    virtual bool init(const char* world);

    /// Reads the level file and builds, places and titles the level buttons.
    void initLevelButtons();
    /// Makes the menu item of the level at `path` and appends it to the level buttons (an
    /// empty picture when the world's background is missing).
    engine::MenuItemSprite* createLevelButton(const char* path);

    /// Turns the carousel one level forward (next level from the right) or back.
    void moveButtons(bool forward, bool animated) override;
    /// The centred level has arrived: shows its title and lets input turn again.
    void didMoveButons();

    /// A tap on the centred level plays it.
    void didClickLevel(engine::Ref* sender);
    /// Starts the centred level through a fade through black.
    void didClickPlay() override;
    /// Puts a new world selection in this popup's place.
    void didClickBack() override;

    const std::string& getWorld() const { return _world; }
    const std::vector<LevelInfo>& getLevels() const { return _levels; }
    const std::vector<engine::MenuItemSprite*>& getLevelButtons() const { return _carousel.getItems(); }

protected:
    SelectLevelLayer() = default;
    ~SelectLevelLayer() override = default;
    using PopupLayer::init;

    std::vector<LevelInfo> _levels;
    std::string _world;
};
