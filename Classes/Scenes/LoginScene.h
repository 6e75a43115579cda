#pragma once

#include "ApiManager.h"
#include "Helpers/BaseSceneLayer.h"
#include "engine/base/Geometry.h"

class LoadingPopupLayer;

namespace engine {
class Label;
class Layer;
class MenuItem;
class Scene;
namespace ui {
class EditBox;
}  // namespace ui
}  // namespace engine

/// The screen of a player without a session: play alone, log in through Facebook or with a
/// user name and password, or go on to registration or password recovery. A log-in replaces
/// it with the home screen through a fade through black. It shows no banner and no chip
/// counter and does not handle the back key.
class LoginScene : public BaseSceneLayer, public ApiManagerDelegate {
public:
    /// A new scene (autoreleased) holding a fresh LoginScene layer as its only child.
    static engine::Scene* createScene();
    CREATE_FUNC(LoginScene)

    ~LoginScene() override;

    /// Builds the screen; false only when the base layer fails.
    bool init() override;

    /// "Play on your own": single-player mode and the world selection over a blurred copy.
    void didClickPlayAlone();
    /// "Login with facebook": log-in through the Facebook agent, then with the back end.
    void didClickFacebook();
    /// "Login with username": checks the fields and sends the log-in request.
    void didClickLogin();
    /// "I don't have an account yet.": the registration screen.
    void didClickCreateAccount();
    /// "I forgot my password.": the password recovery screen.
    void didClickForgotPassword();

    /// The back end's answer to either log-in request; `detail` is the server's text or null.
    void didLoginUser(engine::network::HttpResponse* response, bool ok, const char* detail) override;

    /// Node names of the widgets, for finding them again.
    static const char* const kUsernameFieldName;
    static const char* const kPasswordFieldName;
    static const char* const kErrorLabelName;
    static const char* const kLoginButtonName;
    static const char* const kFacebookButtonName;
    static const char* const kPlayAloneButtonName;
    static const char* const kCreateAccountItemName;
    static const char* const kForgotPasswordItemName;
    static const char* const kLoadingPopupName;
    /// The name of the blurred copy put under the world selection.
    static const char* const kBlurName;
    /// The z-order of the world selection popup over this screen.
    static constexpr int kWorldSelectionZOrder = 200;

protected:
    LoginScene() = default;

    /// Builds the content of step1Layer.
    void initStep1Layer();
    /// The Facebook agent's log-in answer, on the main thread.
    void didFacebookLogin(int code);
    /// The one retry, 1 s after an agent log-in that came without a user id.
    void retryFacebookLogin();
    /// Shows `message` in the error label.
    void showError(const char* message);

    engine::Size visibleSize;
    engine::MenuItem* facebookButton = nullptr;
    engine::MenuItem* loginButton = nullptr;
    engine::MenuItem* createAccountItem = nullptr;
    engine::MenuItem* forgotPasswordItem = nullptr;
    engine::Layer* step1Layer = nullptr;
    LoadingPopupLayer* loadingPopup = nullptr;
    engine::ui::EditBox* usernameField = nullptr;
    engine::ui::EditBox* passwordField = nullptr;
    engine::Label* errorLabel = nullptr;
};
