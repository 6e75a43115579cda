#pragma once

#include <string>
#include <vector>

#include "Helpers/PopupLayer.h"
#include "Scenes/Layers/Carousel.h"
#include "Scenes/Layers/LevelInfo.h"
#include "engine/base/Geometry.h"
#include "rapidjson/document.h"

namespace engine {
class Label;
class Menu;
class MenuItemSprite;
class Ref;
}  // namespace engine

/// The level selection popup: lists the levels of one world of "LevelsConfig.json" in a
/// turning carousel titled with the level's name, and starts the centred level (fade through
/// black). Back puts a new world selection in its place.
class SelectLevelLayer : public PopupLayer {
public:
    /// Names of the nodes a player sees (and tests find).
    static const char* const kTitleName;
    /// The share of the screen width the title may take; a longer title is scaled down.
    static constexpr float kTitleWidthShare = 0.94f;
    static const char* const kPlayButtonName;
    static const char* const kBackButtonName;
    static const char* const kLeftArrowName;
    static const char* const kRightArrowName;
    static const char* const kLevelMenuName;

    /// A new popup for the world whose "name" is `world` exactly (autoreleased); null when the
    /// popup base cannot be set up.
    static SelectLevelLayer* create(const char* world);
    /// Builds the popup; false only when the popup base fails.
    virtual bool init(const char* world);
    /// Removes this popup's event listeners, then the node's exit step.
    void onExit() override;

    /// Reads the level file and builds, places and titles the level buttons.
    void initLevelButtons();
    /// Makes the menu item of the level at `path` and appends it to the level buttons (an
    /// empty picture when the world's background is missing).
    engine::MenuItemSprite* createLevelButton(const char* path);

    /// The ring's neighbour of `index`: the previous one when `back`, else the next one.
    int getNewIndex(int index, bool back) const;
    /// Turns the carousel one level forward (next level from the right) or back.
    void moveButtons(bool forward, bool animated);
    /// The centred level has arrived: shows its title and lets input turn again.
    void didMoveButons();

    void didClickLeft();
    void didClickRight();
    /// `sender` is the recognised Swipe; a swipe to the left turns forward, to the right back.
    void didSwipe(engine::Ref* sender);
    /// A tap on the centred level plays it.
    void didClickLevel(engine::Ref* sender);
    /// Starts the centred level through a fade through black.
    void didClickPlay();
    /// Puts a new world selection in this popup's place.
    void didClickBack();

    const std::string& getWorld() const { return _world; }
    const std::vector<LevelInfo>& getLevels() const { return _levels; }
    const std::vector<engine::MenuItemSprite*>& getLevelButtons() const { return _carousel.getItems(); }
    int getCurrentIndex() const { return _carousel.getCurrentIndex(); }
    bool isInputEnabled() const { return _carousel.isInputEnabled(); }

protected:
    SelectLevelLayer() = default;
    ~SelectLevelLayer() override = default;
    using PopupLayer::init;
    /// Shows `name` as the title, scaled down when it is wider than its share of the screen.
    void showTitle(const std::string& name);

    /// The level buttons, in list order, and the turning state.
    Carousel _carousel;
    std::vector<LevelInfo> _levels;
    engine::Size _size;
    engine::Label* _titleLabel = nullptr;
    engine::Menu* _arrowsMenu = nullptr;
    rapidjson::Document _document;
    engine::MenuItemSprite* _playButton = nullptr;
    std::string _world;
};
