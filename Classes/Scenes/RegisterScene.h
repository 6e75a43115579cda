#pragma once

#include <string>
#include <vector>

#include "ApiManager.h"
#include "CountryInfo.h"
#include "FbUserInfo.h"
#include "Helpers/BaseSceneLayer.h"
#include "Helpers/TableView/CustomTableViewDataSource.h"
#include "Helpers/TableView/CustomTableViewDelegate.h"
#include "ImagePicker.h"
#include "engine/base/Geometry.h"

class LoadingPopupLayer;
class PopupLayer;

namespace engine {
class ClippingNode;
class Label;
class Layer;
class Menu;
class MenuItem;
class MenuItemSprite;
class MenuItemToggle;
class Ref;
class RenderTexture;
class Scene;
class Sprite;
class TableViewCell;
namespace ui {
class EditBox;
}  // namespace ui
}  // namespace engine

/// Registration of a new account, in three steps on three layers that slide sideways:
/// 1. the way (Facebook, or a user name and a password);
/// 2. an optional e-mail address and country (and the user name of a Facebook registration);
///    Next creates the account on the back end;
/// 3. the avatar (the Facebook picture, a picked photo or one of five stock avatars) and the
///    terms; "Complete registration" sends the profile update and opens the home screen.
/// The back key acts per step: the log-in screen from step 1, step 1 from step 2 (not while
/// the account is being created), and the home screen from step 3, where the new account is
/// already signed in. No banner, no chip counter. The password typed on step 1 is dropped once
/// the account exists, and neither it, the Facebook profile nor the avatar's bytes are ever
/// written to the log.
class RegisterScene : public BaseSceneLayer,
                      public CustomTableViewDataSource,
                      public CustomTableViewDelegate,
                      public ImagePickerDelegate,
                      public ApiManagerDelegate {
public:
    /// A new scene (autoreleased) holding a fresh layer as its only child; null when it fails.
    static engine::Scene* createScene();
    CREATE_FUNC(RegisterScene)

    ~RegisterScene() override;

    /// Builds the screen with step 1 shown; false only when the base layer fails.
    bool init() override;
    /// The base layer's entry, then the screen's key handler (again after a page pushed over it).
    void onEnter() override;
    /// Removes the screen's key handler, then the base layer's exit step.
    void onExit() override;

    // --- Steps 1 and 2 ----------------------------------------------------------------------
    /// Step 1's back button and the back key on steps 1: the log-in screen (no click).
    void didClickBack();
    /// "Register with facebook": the Facebook agent's log-in, then its profile.
    void didClickFacebook();
    /// "Register with username": checks the fields, then step 2.
    void didClickRegisterUsername();
    /// Step 2's back button and the back key on step 2: step 1 again.
    void didClickBackStep2();
    /// "Next": checks step 2 and creates the account.
    void didClickNext();
    /// The back key: the action of the step shown.
    void didPressBackKey();

    /// The back end's answer to the account creation.
    void didCreateUser(engine::network::HttpResponse* response, bool ok, const char* detail) override;

    // --- Country picker ---------------------------------------------------------------------
    /// The country field: opens the picker over a blurred picture of the screen.
    void didClickChooseCountry();
    engine::Size tableCellSizeForIndex(CustomTableView* table, long idx) override;
    engine::TableViewCell* tableCellAtIndex(CustomTableView* table, long idx) override;
    long numberOfCellsInTableView(CustomTableView* table) override;
    void tableCellTouched(CustomTableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(CustomScrollView* view) override;
    void scrollViewDidZoom(CustomScrollView* view) override;

    // --- Step 3 -----------------------------------------------------------------------------
    /// An avatar button: it becomes the chosen one.
    void didClickAvatar(engine::Ref* sender);
    /// "UPLOAD": asks the picker for a photo.
    void didClickLoadImage();
    /// The picked photo (null: nothing picked, the earlier choice stays).
    void didFinishPickingWithResult(engine::Texture2D* result) override;
    /// The Facebook picture is shown: its cache file is what gets sent, unless a photo was
    /// picked meanwhile.
    void imageDidDownload(engine::Ref* sender);
    /// "Complete registration": the terms, then the chosen picture as base64 in the update.
    void didClickComplete();
    /// The photo was saved as "tempAvatar.jpg": reads, deletes and sends it.
    void didSaveAvatar(engine::RenderTexture* target, const std::string& path);
    /// Sends the profile update with the picture.
    void updateUser(const std::string& avatarBase64);
    /// The back end's answer to the profile update.
    void didUpdateUser(engine::network::HttpResponse* response, bool ok, const char* detail) override;
    /// The two links: the web page screen over this one.
    void didClickTerms();
    void didClickPrivacy();

    /// The step shown, 1 to 3.
    int getStep() const { return step; }
    int getSelectedCountry() const { return selectedCountry; }
    int getSelectedAvatar() const { return selectedAvatar; }
    bool isFacebookRegistration() const { return isFacebook; }
    /// True while the screen still holds a password (only until the account exists).
    bool holdsPassword() const { return !password.empty(); }
    const std::vector<CountryInfo>& getCountries() const { return countries; }
    PopupLayer* getCountryPopup() const { return countryPopup; }
    engine::Layer* getStepLayer(int number) const;

    /// The Facebook picture's address for a Facebook user id.
    static std::string facebookPictureUrl(const std::string& facebookId);

    /// Node names of the widgets, for finding them again.
    static const char* const kFacebookButtonName;
    static const char* const kUsernameButtonName;
    static const char* const kUsernameFieldName;
    static const char* const kPasswordFieldName;
    static const char* const kStep1ErrorName;
    static const char* const kStep2ErrorName;
    static const char* const kStep3ErrorName;
    static const char* const kEmailFieldName;
    static const char* const kFacebookUsernameFieldName;
    static const char* const kCountryFieldName;
    static const char* const kCountryItemName;
    static const char* const kFlagSpriteName;
    static const char* const kNextButtonName;
    static const char* const kBackButtonName;
    static const char* const kStep2BackButtonName;
    static const char* const kLoadingPopupName;
    static const char* const kCountryTableName;
    static const char* const kUploadButtonName;
    static const char* const kCompleteButtonName;
    static const char* const kTermsToggleName;
    static const char* const kTermsItemName;
    static const char* const kPrivacyItemName;
    static const char* const kAvatarMenuName;
    static const char* const kAvatarClippingName;
    static const char* const kFacebookPictureName;

    /// Tags of the own-picture button (100), the stock avatars (101 to 105) and the photo.
    static constexpr int kOwnPictureTag = 100;
    static constexpr int kPhotoTag = 787;
    /// The picked photo is saved under this name in the writable directory before it is sent.
    static const char* const kTempAvatarFile;

protected:
    RegisterScene() = default;

    void initCountries();
    void initStep1Layer();
    void initStep2Layer();
    /// Step 2's country row: the flag at `flagAt` and the field that opens the picker.
    void addCountryChooser(const engine::Vec2& flagAt);
    void initStep3Layer();
    /// Step 3's parts, in the order `initStep3Layer` adds them: the logo, the title and the
    /// upload; the avatar menu with the own-picture button (returned) and the stock avatars; the
    /// complete button and the terms box; the page links; the first choice of avatar.
    void addStep3Header();
    engine::MenuItemSprite* addAvatarMenu();
    void addTermsAndComplete();
    void addPageLinks();
    void chooseFirstAvatar(engine::MenuItemSprite* own);
    void initCountryLayer();
    /// Hides the country picker when it is open (leaving step 2).
    void hideCountryPicker();
    void showStep1();
    void showStep2();
    void showStep3();
    /// One bullet line of step 1.
    engine::Node* createTopLineText(const char* text);
    void registerUser();
    /// The numeric code of the chosen country; "" when none was chosen.
    std::string selectedCountryCode() const;
    /// The Facebook account as collected so far.
    FbUserInfo facebookRecord() const;
    /// The Facebook agent's answers, on the main thread.
    void didFacebookLogin(int code);
    void didFacebookGraph(int code, const std::string& result);
    /// Shows `text` in `label`.
    static void showError(engine::Label* label, const char* text);
    /// Forgets the password the player typed, in the screen and in the field.
    void forgetPassword();
    /// The stencil size of the own-picture button.
    engine::Size avatarStencilSize() const;

    engine::Size visibleSize;
    std::vector<CountryInfo> countries;
    engine::MenuItem* facebookButton = nullptr;
    engine::MenuItem* usernameButton = nullptr;
    engine::MenuItem* nextButton = nullptr;
    engine::MenuItem* step2BackButton = nullptr;
    engine::MenuItem* backButton = nullptr;
    engine::MenuItemToggle* termsToggle = nullptr;
    engine::Layer* step1Layer = nullptr;
    engine::Layer* step2Layer = nullptr;
    engine::Layer* step3Layer = nullptr;
    LoadingPopupLayer* loadingPopup = nullptr;
    PopupLayer* countryPopup = nullptr;
    engine::ui::EditBox* emailField = nullptr;
    engine::ui::EditBox* passwordField = nullptr;
    engine::ui::EditBox* usernameField = nullptr;
    engine::ui::EditBox* facebookUsernameField = nullptr;
    engine::ui::EditBox* countryField = nullptr;
    engine::Sprite* flagSprite = nullptr;
    engine::Label* step1ErrorLabel = nullptr;
    engine::Label* step2ErrorLabel = nullptr;
    engine::Label* step3ErrorLabel = nullptr;
    engine::RenderTexture* renderTexture = nullptr;
    engine::Menu* avatarMenu = nullptr;
    engine::ClippingNode* avatarClippingNode = nullptr;
    bool isFacebook = false;
    std::string firstName;
    std::string lastName;
    std::string email;
    std::string password;
    std::string gender;
    std::string facebookId;
    std::string username;
    std::string accessToken;
    std::string facebookAvatarPath;
    int selectedCountry = -1;
    int step = 1;
    int selectedAvatar = 0;
};
