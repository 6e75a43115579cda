#pragma once

#include <string>
#include <vector>

#include "Scenes/Layers/CarouselPopup.h"
#include "Scenes/Layers/WorldInfo.h"

namespace engine {
class Label;
class MenuItemSprite;
class Node;
class Ref;
}  // namespace engine

/// The world selection popup: checks that "LevelsConfig.json" is the shipped file, lists its
/// worlds (all but "tutorial") in a turning carousel with title, description and lock state
/// from the store, and opens the level selection of the centred world in its own place.
class SelectWorldLayer : public CarouselPopup {
public:
    /// Tag of a world button whose world has no "levels" array: it can never be played.
    static constexpr int kNoLevelsTag = 66;
    /// Names of the nodes a player sees (and tests find) besides the carousel popup's.
    static const char* const kDescriptionName;
    static const char* const kBuyButtonName;
    static const char* const kLockNodeName;
    static const char* const kArrowsMenuName;
    static const char* const kWorldMenuName;
    /// The log-in invitation shown for a locked world while logged out.
    static const char* const kLoginInvitation;

    /// A new popup (autoreleased); null when the popup base cannot be set up.
    static SelectWorldLayer* create();
    /// Builds the popup; false only when the popup base fails.
    bool init() override;

    /// Tests the level file, lists its worlds, makes and places their buttons, centres the first.
    void initWorldButtons();
    /// The menu item showing world `name`'s picture (its thumbnail on its background); an
    /// empty picture when the background is missing.
    engine::MenuItemSprite* createWorldButton(const char* name);
    /// A node with `text` between two padlocks, fading as one.
    engine::Node* createLockNode(const char* text);

    /// Turns the carousel one world forward (next world from the right) or back.
    void moveButtons(bool forward, bool animated) override;
    /// The centred world has arrived: shows its texts and lets input turn again.
    void didMoveButons();

    /// A tap on the centred world's picture plays it (unless it has no levels).
    void didClickWorld(engine::Ref* sender);
    /// Opens the level selection of the centred world in this popup's place.
    void didClickPlay() override;
    /// BUY on a locked world (logged in): the shop.
    void didClickShop();
    /// "Login or register" on a locked world (logged out): the log-in screen.
    void didClickRegister();
    /// Closes the popup; the screen below stays.
    void didClickBack() override;

    const std::vector<WorldInfo>& getWorlds() const { return _worlds; }
    const std::vector<engine::MenuItemSprite*>& getWorldButtons() const { return _carousel.getItems(); }

protected:
    SelectWorldLayer() = default;
    ~SelectWorldLayer() override = default;

    /// True when the world at `index` has an unlocking item whose store balance is below 1.
    bool isLocked(size_t index) const;
    /// The description shown for the world at `index` (store text, log-in invitation).
    std::string descriptionFor(size_t index, bool lockedShown) const;
    void showFirstWorld();

    std::vector<WorldInfo> _worlds;
    engine::Label* _descriptionLabel = nullptr;
    engine::MenuItemSprite* _buyButton = nullptr;
    engine::Node* _lockNode = nullptr;
};
