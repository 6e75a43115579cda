#pragma once

#include "Helpers/BaseSceneLayer.h"
#include "Helpers/ErrorPopupLayer.h"
#include "engine/base/Geometry.h"

namespace engine {
class Menu;
class Scene;
}  // namespace engine

/// The new-game screen: "Play a random player" (versus game) or "Play on your own" (game
/// alone), each opening the world selection over a blurred picture of the screen; back goes
/// to the home screen. Every visit starts from a reset game session.
class NewGameScene : public BaseSceneLayer {
public:
    /// Names of the buttons and the world selection's blurred backdrop.
    static const char* const kRandomButtonName;
    static const char* const kLonelyButtonName;
    static const char* const kBackButtonName;
    static const char* const kBlurName;
    /// Z-order of the world selection popup on this screen.
    static constexpr int kWorldSelectionZOrder = 200;

    /// A new scene (autoreleased) holding a fresh NewGameScene layer; null when it fails.
    static engine::Scene* createScene();
    /// A new screen layer (autoreleased); null when the layer cannot be set up.
    CREATE_FUNC(NewGameScene)
    /// Builds the screen and resets the game session; false only when the layer fails.
    bool init() override;
    /// Removes this layer's event listeners, then the base layer's exit step.
    void onExit() override;

    /// Versus game (the player opens it), then the world selection.
    void didClickRandomGame();
    /// Game alone, then the world selection.
    void didClickLonelyGame();
    /// The home screen.
    void didClickBack();

protected:
    NewGameScene() = default;
    /// The world selection popup over a blurred copy of this screen.
    void openWorldSelection();

    engine::Menu* _menu = nullptr;
    ErrorPopupLayer* _errorPopup = nullptr;
    engine::Size _size;
};
