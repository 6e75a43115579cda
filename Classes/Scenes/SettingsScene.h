#pragma once

#include <string>
#include <vector>

#include "ApiManager.h"
#include "Helpers/BaseSceneLayer.h"
#include "Scenes/Layers/Carousel.h"
#include "engine/base/Geometry.h"

namespace engine {
class Menu;
class MenuItemSprite;
class Node;
class Ref;
class Scene;
namespace network {
class HttpResponse;
}  // namespace network
namespace ui {
class EditBox;
}  // namespace ui
}  // namespace engine

class ErrorPopupLayer;
class LoadingPopupLayer;

/// The settings screen: the music and sound switches, the coin skin (a row of the coins the
/// store lists, locked ones marked), the password and e-mail changes through the back end and
/// the log-out. Back (button or back key) stores the centred coin when it is owned and leads
/// to the home screen; log-out leads to the log-in screen. No chip counter; the banner is hidden.
class SettingsScene : public BaseSceneLayer, public ApiManagerDelegate {
public:
    /// Tag of a coin button whose coin the player does not own.
    static constexpr int kLockedTag = 555;
    /// The messages of the error popup.
    static const char* const kInvalidEmailText;
    static const char* const kInvalidPasswordText;
    static const char* const kSomethingWrongText;
    /// Names of the children a test looks up.
    static const char* const kCoinRowName;
    static const char* const kMusicToggleName;
    static const char* const kSoundToggleName;
    static const char* const kPasswordFieldName;
    static const char* const kEmailFieldName;
    static const char* const kChangePasswordName;
    static const char* const kChangeEmailName;
    static const char* const kLogoutName;
    static const char* const kLeftArrowName;
    static const char* const kRightArrowName;
    static const char* const kBadgeName;

    static engine::Scene* createScene();
    CREATE_FUNC(SettingsScene)

    ~SettingsScene() override;

    /// Builds the screen; false only when the layer's set-up fails.
    bool init() override;
    /// Removes the screen's key listener, then the base layer's exit.
    void onExit() override;

    /// Builds the coin row and turns it to `coinId` (the default coin when that coin is not
    /// there or not owned); false when the store has no category "coins".
    bool initCoinButtons(const char* coinId);
    /// Turns the coin row one coin forward (the right neighbour comes to the centre) or back.
    void moveButtons(bool forward, bool animated);
    int getNewIndex(int index, bool back) const;
    /// The end of a turn: an owned coin at the centre becomes the selected coin; input is on again.
    void didMoveButons();

    void didClickLeft();
    void didClickRight();
    void didSwipe(engine::Ref* sender);
    void didClickMusicToggle(engine::Ref* sender);
    void didClickSoundToggle(engine::Ref* sender);
    void didClickChangePassword();
    void didClickChangeEmail();
    /// The back end's answer to a password or e-mail change.
    void didUpdateUser(engine::network::HttpResponse* response, bool success, const char* error) override;
    void didClickLogout();
    void didClickBack();

    const std::vector<std::string>& getCoinIds() const { return coinIds; }
    const std::vector<engine::MenuItemSprite*>& getCoinButtons() const { return carousel.getItems(); }
    int getCentreIndex() const { return carousel.getCurrentIndex(); }
    bool isInputEnabled() const { return carousel.isInputEnabled(); }
    const std::string& getSelectedCoin() const { return selectedCoin; }
    ErrorPopupLayer* getErrorPopup() const { return errorPopup; }
    LoadingPopupLayer* getLoadingPopup() const { return loadingPopup; }

protected:
    /// Registers the screen with the back-end client.
    SettingsScene();

    /// Shows the error popup with `message`, making it on first use.
    void showMessage(const char* message);
    /// The centred coin button when its coin is owned, else null.
    engine::MenuItemSprite* ownedCentreCoin() const;

    engine::Size visibleSize;
    engine::Node* coinRow = nullptr;
    engine::ui::EditBox* passwordField = nullptr;
    engine::ui::EditBox* emailField = nullptr;
    std::vector<std::string> coinIds;
    /// The coin buttons (named with their coin ids) and the turning state.
    Carousel carousel;
    std::string selectedCoin;
    ErrorPopupLayer* errorPopup = nullptr;
    LoadingPopupLayer* loadingPopup = nullptr;
};
