// The registration screen's step 3: the avatar (Facebook picture, picked photo or one of the
// five stock avatars), the terms toggle, the profile update with the picture as base64 and
// the hand-over to the home screen.
#include <algorithm>
#include <cstdio>

#include "Constants.h"
#include "FbUserInfo.h"
#include "GameConfig.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Helpers/UrlSprite.h"
#include "Scenes/RegisterScene.h"
#include "Scenes/RegisterSceneShared.h"
#include "Scenes/StartScene.h"
#include "Scenes/WebviewScene.h"
#include "SoundManager.h"
#include "UserInfo.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Base64.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace registerscene;

namespace {

const char* const kAvatarDefault = "images/ui/img_avatar_default.png";
const char* const kChooseAvatarText = "Please choose an avatar.";
const char* const kAcceptTermsText = "Please accept the Terms & Conditions";
constexpr int kFacebookPictureSize = 570;
// The tags double as picture numbers: kOwnPictureTag is subtracted to get the number in the file
// name, so this range must stay in step with the picture files and with stockX.
constexpr int kFirstStockTag = 101;
constexpr int kLastStockTag = 105;

// Reads the whole file and encodes it. When no bytes come back the result is "", which
// didClickComplete and didSaveAvatar take as unreadable, so no update goes out for it.
std::string base64OfFile(const std::string& path) {
    const std::vector<unsigned char> bytes = FileUtils::getInstance()->getDataFromFile(path);
    if (bytes.empty()) return std::string();
    return base64Encode(bytes.data(), bytes.size());
}

}  // namespace

// Gives "" when there is no host or no id. The result must be the same for the same id, since
// imageDidDownload builds it again and compares it with the address the picture was loaded from.
std::string RegisterScene::facebookPictureUrl(const std::string& facebookId) {
    const std::string& host = GameConfig::getInstance()->getFacebookPictureHost();
    if (host.empty() || facebookId.empty()) return std::string();
    char path[160];
    std::snprintf(path, sizeof(path), "/%s/picture?width=%i&height=%i", facebookId.c_str(), kFacebookPictureSize,
                  kFacebookPictureSize);
    return "https://" + host + path;
}

Size RegisterScene::avatarStencilSize() const {
    if (avatarClippingNode && avatarClippingNode->getStencil()) return avatarClippingNode->getStencil()->getContentSize();
    return Size::ZERO;
}

// Builds the step if needed and slides it in while the two earlier steps go out to the left. step
// is set first because didUpdateUser drops answers that arrive while it is not 3.
void RegisterScene::showStep3() {
    step = 3;
    hideCountryPicker();
    step3Layer->setVisible(true);
    initStep3Layer();
    const float W = visibleSize.width;
    // A move still running from an earlier change of step would set the same positions as the new
    // one, so the three layers are stopped before the new moves start.
    for (Layer* layer : {step1Layer, step2Layer, step3Layer}) layer->stopAllActions();
    // Step 1 may still be in view when the player went back while the account was made.
    step1Layer->runAction(MoveTo::create(kTransitionDuration, Vec2(-W, step1Layer->getPositionY())));
    step2Layer->runAction(MoveTo::create(kTransitionDuration, Vec2(-W, step2Layer->getPositionY())));
    step3Layer->runAction(MoveTo::create(kTransitionDuration, Vec2(0.f, step3Layer->getPositionY())));
}

// avatarMenu doubles as the mark that the layer is built. The order matters at the end:
// chooseFirstAvatar looks up buttons in avatarMenu and needs the clip node, both made by
// addAvatarMenu.
void RegisterScene::initStep3Layer() {
    // Built once: step 3 has no way back.
    if (avatarMenu) return;
    addStep3Header();
    MenuItemSprite* own = addAvatarMenu();
    addTermsAndComplete();
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    step3ErrorLabel = makeErrorLabel("Hold on buddy something is wrong.", 0.9f * W);
    if (step3ErrorLabel) {
        step3ErrorLabel->setName(kStep3ErrorName);
        step3ErrorLabel->setPosition(Vec2(0.5f * W, 0.08f * H));
        step3Layer->addChild(step3ErrorLabel);
    }
    addPageLinks();
    chooseFirstAvatar(own);
}

void RegisterScene::addStep3Header() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // The logo, what the step asks for, and the upload of a photo above the stock avatars.
    if (Sprite* logo = Sprite::create("images/ui/img_logo.png")) {
        logo->setPosition(Vec2(0.5f * W, 0.85f * H));
        step3Layer->addChild(logo);
    }
    if (Label* title = makeLabel("CHOOSE A PROFILEPIC AND YOU'RE GOOD TO GO", 16.f, true)) {
        title->setPosition(Vec2(0.5f * W, 0.72f * H));
        step3Layer->addChild(title);
    }
    if (MenuItemSprite* upload = GameUtils::createSmallDefaultButton("UPLOAD")) {
        upload->setName(kUploadButtonName);
        upload->setCallback([this](Ref*) { didClickLoadImage(); });
        addAloneInMenu(step3Layer, upload, Vec2(0.5f * W, 0.51f * H));
    }
    if (Label* pick = makeLabel("OR PICK ONE BELOW", 16.f, true)) {
        pick->setPosition(Vec2(0.5f * W, 0.4f * H));
        step3Layer->addChild(pick);
    }
}

// Returns the own-picture button, or null when it could not be made; avatarClippingNode is then
// not set here, and chooseFirstAvatar falls back to the stock avatars.
MenuItemSprite* RegisterScene::addAvatarMenu() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    avatarMenu = Menu::create();
    avatarMenu->setName(kAvatarMenuName);
    // Button positions count from this point: the stock row at y 0 stands at 0.3 H of the screen
    // and the own picture at 0.3 + 0.31 = 0.61 H.
    avatarMenu->setPosition(Vec2(0.5f * W, 0.3f * H));
    step3Layer->addChild(avatarMenu);

    // The own-picture button shows the Facebook picture or the picked photo inside a round clip.
    MenuItemSprite* own = GameUtils::createRoundButton(kAvatarDefault, true, true);
    if (own) {
        own->setTag(kOwnPictureTag);
        // A little higher than the stock row's 0.28 H, so the picture does not cover the
        // top of the UPLOAD button below it.
        own->setPosition(Vec2(0.f, 0.31f * H));
        own->setCallback([this](Ref* sender) { didClickAvatar(sender); });
        avatarMenu->addChild(own);

        // The holder moves the origin to the middle of the button, so the clip, the border and
        // later pictures can stay at (0, 0) and still be centred.
        Node* holder = Node::create();
        holder->setPosition(Vec2(0.5f * own->getContentSize().width, 0.5f * own->getContentSize().height));
        own->addChild(holder);
        // The default avatar serves as the stencil too: its shape cuts what is added to the clip.
        // With inverted off and a threshold of 0.5, content shows where the stencil's alpha is
        // above one half.
        avatarClippingNode = ClippingNode::create(Sprite::create(kAvatarDefault));
        avatarClippingNode->setName(kAvatarClippingName);
        avatarClippingNode->setInverted(false);
        avatarClippingNode->setAlphaThreshold(0.5f);
        holder->addChild(avatarClippingNode);
        if (Sprite* border = Sprite::create("images/ui/img_avatar_border.png")) holder->addChild(border, 10);
    }
    // The five stock avatars in a row.
    const float stockX[] = {-0.3f, -0.15f, 0.f, 0.15f, 0.3f};
    // Tag 103, for example, is index 2 in stockX, so it stands at x 0 in the middle of the row.
    // The array needs one entry for each tag from kFirstStockTag to kLastStockTag.
    for (int tag = kFirstStockTag; tag <= kLastStockTag; ++tag) {
        char picture[64];
        // didClickComplete does the same subtraction to find the large picture, so the small and
        // the large file with one number must show the same avatar.
        std::snprintf(picture, sizeof(picture), "images/ui/img_avatar_%i.png", tag - kOwnPictureTag);
        MenuItemSprite* stock = GameUtils::createRoundButton(picture, true, true);
        if (!stock) continue;
        stock->setTag(tag);
        stock->setPosition(Vec2(stockX[tag - kFirstStockTag] * W, 0.f));
        stock->setCallback([this](Ref* sender) { didClickAvatar(sender); });
        avatarMenu->addChild(stock);
    }
    return own;
}

void RegisterScene::addTermsAndComplete() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // "Complete registration", and above it the box that accepts the terms.
    if (MenuItemSprite* complete = GameUtils::createDefaultButton("Complete registration")) {
        complete->setName(kCompleteButtonName);
        complete->setCallback([this](Ref*) { didClickComplete(); });
        addAloneInMenu(step3Layer, complete, Vec2(0.5f * W, 0.15f * H));
    }

    Label* termsLabel = makeLabel("I HAVE READ AND ACCEPT THE TERMS & CONDITIONS", 10.f, true);
    if (termsLabel) {
        termsLabel->setPosition(Vec2(0.5f * W, 0.22f * H));
        step3Layer->addChild(termsLabel);
    }
    MenuItemImage* off = MenuItemImage::create("images/ui/bg_input_selectbox.png", "images/ui/bg_input_selectbox.png");
    MenuItemImage* on = MenuItemImage::create("images/ui/bg_input_selectbox_selected.png",
                                              "images/ui/bg_input_selectbox_selected.png");
    if (off && on) {
        // No callback is needed, since the state is read when the player completes. The order off,
        // on makes index 0 mean not accepted, and didClickComplete relies on that.
        termsToggle = MenuItemToggle::createWithCallback(nullptr, off, on, nullptr);
        termsToggle->setName(kTermsToggleName);
        termsToggle->setSelectedIndex(0);
        const Vec2 at = termsLabel ? Vec2(termsLabel->getPositionX() - 0.6f * termsLabel->getContentSize().width,
                                          termsLabel->getPositionY())
                                   : Vec2(0.1f * W, 0.22f * H);
        addAloneInMenu(step3Layer, termsToggle, at);
    }
}

void RegisterScene::addPageLinks() {
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // The privacy page bottom left, the terms bottom right.
    Menu* links = Menu::create();
    links->setAnchorPoint(Vec2::ZERO);
    links->setPosition(Vec2::ZERO);
    step3Layer->addChild(links);
    if (Label* privacy = Label::createWithTTF("PRIVACY", kFontText, 14.f, Size::ZERO, TextHAlignment::LEFT,
                                              TextVAlignment::CENTER)) {
        privacy->enableShadow(kShadowColor, Size(0.f, -1.f));
        MenuItemLabel* item = MenuItemLabel::create(privacy, [this](Ref*) { didClickPrivacy(); });
        item->setName(kPrivacyItemName);
        item->setAnchorPoint(Vec2(0.f, 0.5f));
        item->setPosition(Vec2(0.07f * W, 0.04f * H));
        links->addChild(item);
    }
    if (Label* terms = Label::createWithTTF("TERMS & CONDITIONS", kFontText, 14.f, Size::ZERO, TextHAlignment::RIGHT,
                                            TextVAlignment::CENTER)) {
        terms->enableShadow(kShadowColor, Size(0.f, -1.f));
        MenuItemLabel* item = MenuItemLabel::create(terms, [this](Ref*) { didClickTerms(); });
        item->setName(kTermsItemName);
        item->setAnchorPoint(Vec2(1.f, 0.5f));
        item->setPosition(Vec2(0.93f * W, 0.04f * H));
        links->addChild(item);
    }
}

// The chosen button is the disabled one, here as in didClickAvatar and didFinishPickingWithResult,
// and selectedAvatar holds its tag. The two must be changed together.
void RegisterScene::chooseFirstAvatar(MenuItemSprite* own) {
    // The first choice: the Facebook picture for a Facebook registration, else stock avatar 1.
    const std::string pictureUrl = isFacebook ? facebookPictureUrl(facebookId) : std::string();
    // A Facebook account without an id, or a missing own-picture button or clip, goes to the stock
    // choice.
    if (isFacebook && !facebookId.empty() && own && avatarClippingNode) {
        const Size box = avatarStencilSize() * 0.99f;
        if (UrlSprite* picture = UrlSprite::create(pictureUrl, box, "")) {
            picture->setName(kFacebookPictureName);
            // Until this callback has stored the path, the own picture is selected but has no
            // file; didClickComplete then asks for an avatar, unless a photo was picked.
            picture->setCallback([this](Ref* sender) { imageDidDownload(sender); });
            avatarClippingNode->addChild(picture);
        }
        own->setEnabled(false);
        selectedAvatar = kOwnPictureTag;
    } else {
        if (auto* first = dynamic_cast<MenuItem*>(avatarMenu->getChildByTag(kFirstStockTag))) first->setEnabled(false);
        selectedAvatar = kFirstStockTag;
    }
}

// Stores where the downloaded file lies, so that didClickComplete can encode that file without
// drawing the picture again. The address check drops a sprite that loaded anything but this
// player's picture.
void RegisterScene::imageDidDownload(Ref* sender) {
    auto* picture = dynamic_cast<UrlSprite*>(sender);
    if (!picture) return;
    if (picture->getUrl() != facebookPictureUrl(facebookId)) return;
    // A photo the player picked stays the choice: the late Facebook picture does not replace it.
    if (avatarClippingNode && avatarClippingNode->getChildByTag(kPhotoTag)) return;
    facebookAvatarPath = picture->getSavedPath();
}

// The buttons are enabled first and the tapped one is disabled after that, so one choice is marked
// and a second tap on it does nothing. Its tag becomes selectedAvatar.
void RegisterScene::didClickAvatar(Ref* sender) {
    SoundManager::getInstance()->playButtonEffect();
    if (!avatarMenu) return;
    for (Node* child : avatarMenu->getChildren()) {
        if (auto* item = dynamic_cast<MenuItem*>(child)) item->setEnabled(true);
    }
    if (auto* item = dynamic_cast<MenuItem*>(sender)) {
        item->setEnabled(false);
        selectedAvatar = item->getTag();
    }
}

void RegisterScene::didClickLoadImage() {
    SoundManager::getInstance()->playButtonEffect();
    ImagePicker::getInstance()->pickImage(this);
}

void RegisterScene::didFinishPickingWithResult(Texture2D* result) {
    if (!result || !avatarMenu || !avatarClippingNode) return;
    for (Node* child : avatarMenu->getChildren()) {
        if (auto* item = dynamic_cast<MenuItem*>(child)) item->setEnabled(item->getTag() != kOwnPictureTag);
    }
    selectedAvatar = kOwnPictureTag;
    // didClickComplete looks at this path before it looks for a photo, so an old path would send
    // the Facebook picture in place of the new photo.
    facebookAvatarPath.clear();
    // The photo is found by its tag later, so the old one has to go before the new one is added.
    avatarClippingNode->removeChildByTag(kPhotoTag, true);

    Sprite* photo = Sprite::createWithTexture(result);
    if (!photo) return;
    photo->setTag(kPhotoTag);
    // The larger ratio fills the stencil in both directions. A photo of 800 x 400 in a stencil of
    // 200 x 200 has ratios 0.25 and 0.5; 0.5 makes it 400 x 200, and the clip cuts 100 off each
    // side.
    photo->setScale(coverScale(avatarStencilSize(), photo->getContentSize()));
    avatarClippingNode->addChild(photo);
}

// Turns the choice into base64 text. Stock and Facebook pictures are read from a file and sent at
// once; a picked photo is first drawn and saved, and goes on in didSaveAvatar.
void RegisterScene::didClickComplete() {
    SoundManager::getInstance()->playButtonEffect();
    if (!termsToggle || termsToggle->getSelectedIndex() == 0) {
        showError(step3ErrorLabel, kAcceptTermsText);
        return;
    }

    std::string avatar;
    if (selectedAvatar >= kFirstStockTag && selectedAvatar <= kLastStockTag) {
        char resource[64];
        std::snprintf(resource, sizeof(resource), "images/avatars/img_big_avatar_%i.png", selectedAvatar - kOwnPictureTag);
        avatar = base64OfFile(resource);
    } else if (selectedAvatar == kOwnPictureTag && !facebookAvatarPath.empty()) {
        avatar = base64OfFile(facebookAvatarPath);
    } else if (selectedAvatar == kOwnPictureTag) {
        auto* photo = avatarClippingNode ? dynamic_cast<Sprite*>(avatarClippingNode->getChildByTag(kPhotoTag)) : nullptr;
        if (!photo || !photo->getTexture()) {
            showError(step3ErrorLabel, kChooseAvatarText);
            return;
        }
        // The photo goes out as a JPEG on white (transparent parts become white), no larger
        // than it is shown: a big photo is scaled down to its size inside the avatar.
        Texture2D* texture = photo->getTexture();
        // A second sprite on the same texture is drawn, so the photo on the screen keeps its
        // anchor, scale and place.
        Sprite* flat = Sprite::createWithTexture(texture);
        flat->setAnchorPoint(Vec2::ZERO);
        // The cap at 1 keeps a small photo at its own size. A texture of 1200 x 800 shown in a 200
        // x 200 stencil has scale 0.25 and goes out as 300 x 200.
        const float shown = std::min(1.f, photo->getScale());
        flat->setScale(shown);
        const Size size = texture->getContentSize() * shown;
        // A very thin picture could round down to 0, and the target needs at least one pixel each
        // way.
        RenderTexture* target = RenderTexture::create(std::max(1, static_cast<int>(size.width)),
                                                      std::max(1, static_cast<int>(size.height)));
        if (!target) {
            log("RegisterScene: the photo cannot be prepared for sending");
            return;
        }
        target->beginWithClear(1.f, 1.f, 1.f, 1.f);
        flat->visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
        target->end();
        // The callback uses this scene, so the scene is held until it has run. The release comes
        // last there because it may destroy the scene.
        retain();
        target->saveToFile(kTempAvatarFile, false, [this](RenderTexture* saved, const std::string& path) {
            didSaveAvatar(saved, path);
            release();
        });
        return;
    }
    if (!avatar.empty()) {
        updateUser(avatar);
    } else {
        log("RegisterScene: the chosen picture could not be read");
    }
}

void RegisterScene::didSaveAvatar(RenderTexture* /*target*/, const std::string& path) {
    if (path.empty()) {
        log("RegisterScene: the photo could not be saved for sending");
        return;
    }
    const std::string text = base64OfFile(path);
    FileUtils::getInstance()->removeFile(path);
    if (!text.empty()) updateUser(text);
}

// Sends the picture with the account data that fits the way of registering. The answer comes to
// didUpdateUser, which takes the popup away again on failure.
void RegisterScene::updateUser(const std::string& avatarBase64) {
    // The picture itself stays out of the log: only its size is written.
    log("BASE64: %zu bytes", avatarBase64.size());
    if (isFacebook) {
        ApiManager::getInstance()->updateFacebookUser(facebookRecord(), avatarBase64);
    } else {
        // The password was dropped when the account was made; the update leaves it unchanged.
        UserInfo info;
        info.email = email;
        info.username = username;
        info.country = selectedCountryCode();
        ApiManager::getInstance()->updateUser(info, avatarBase64);
    }
    if (loadingPopup) loadingPopup->show(true);
    if (step3ErrorLabel) step3ErrorLabel->setVisible(false);
}

// Handles the answer for step 3 only; an answer that arrives in another step is dropped here.
void RegisterScene::didUpdateUser(network::HttpResponse* /*response*/, bool ok, const char* detail) {
    if (step != 3) return;
    if (ok) {
        if (Scene* home = StartScene::createScene()) {
            Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, home, kFrameFadeColor));
        }
        return;
    }
    if (loadingPopup) loadingPopup->hide(true);
    showError(step3ErrorLabel, detail ? detail : kGenericErrorText);
}

void RegisterScene::didClickTerms() {
    SoundManager::getInstance()->playButtonEffect();
    if (Scene* page = WebviewScene::createScene(kTermsUrl, "Terms & Conditions")) {
        // Pushed and not replaced, so the registration with its chosen avatar stays on the scene
        // stack under the page.
        Director::getInstance()->pushScene(TransitionFade::create(kTransitionDuration, page, kFrameFadeColor));
    }
}

void RegisterScene::didClickPrivacy() {
    SoundManager::getInstance()->playButtonEffect();
    if (Scene* page = WebviewScene::createScene(kPrivacyUrl, "Privacy")) {
        Director::getInstance()->pushScene(TransitionFade::create(kTransitionDuration, page, kFrameFadeColor));
    }
}
