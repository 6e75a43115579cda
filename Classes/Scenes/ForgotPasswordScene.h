#pragma once

#include "ApiManager.h"
#include "Helpers/BaseSceneLayer.h"
#include "engine/base/Geometry.h"

class LoadingPopupLayer;

namespace engine {
class Label;
class Scene;
namespace ui {
class EditBox;
}  // namespace ui
}  // namespace engine

/// Password recovery: the player types the e-mail address of the account and asks the back
/// end to mail a password reset; the outcome shows in one message line. The back button and
/// the back key return to the log-in screen. No page view, no chip counter, no banner change.
class ForgotPasswordScene : public BaseSceneLayer, public ApiManagerDelegate {
public:
    /// A new scene (autoreleased) holding a fresh layer as its only child; null when it fails.
    static engine::Scene* createScene();
    CREATE_FUNC(ForgotPasswordScene)

    ~ForgotPasswordScene() override;

    /// Builds the screen; false only when the base layer fails.
    bool init() override;

    /// Back button and back key: the log-in screen.
    void didClickBack();
    /// "Send me my password": checks the address and sends the reset request.
    void didClickForgotPassword();

    /// The back end's answer to the reset request.
    void didResetPassword(bool ok) override;

    /// Node names of the widgets, for finding them again.
    static const char* const kEmailFieldName;
    static const char* const kMessageLabelName;
    static const char* const kSendButtonName;
    static const char* const kLoadingPopupName;

    /// The messages of the screen.
    static const char* const kInvalidEmailText;
    static const char* const kSentText;
    static const char* const kNotFoundText;
    /// Shown when the request got no answer or the back end failed: the address may be right.
    static const char* const kNetworkErrorText;

protected:
    ForgotPasswordScene() = default;

    void showMessage(const char* text);

    engine::Size visibleSize;
    LoadingPopupLayer* loadingPopup = nullptr;
    engine::ui::EditBox* emailField = nullptr;
    engine::Label* messageLabel = nullptr;
};
