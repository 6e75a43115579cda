#include "Scenes/Layers/GameOverViewLayer.h"

#include <algorithm>
#include <string>

#include "AdsManager.h"
#include "Constants.h"
#include "GameManager.h"
#include "GameMode.h"
#include "Helpers/GameUtils.h"
#include "Scenes/Layers/CarouselPopup.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "Scenes/Layers/VersusOutcome.h"
#include "Scenes/MenuFrame.h"
#include "SoundManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

// Out of 255, so about two thirds: the screen below still shows through.
const uint8_t kVeilOpacity = 170;
// The banner's share of the window's height at the bottom of the screen.
// Points kept between the lower button and the bottom edge or the banner.
const float kButtonMargin = 2.f;

}  // namespace

GameOverViewLayer* GameOverViewLayer::create(const ValueMap& me, const ValueMap& other, const char* status) {
    auto* layer = new GameOverViewLayer();
    // The layer joins the autorelease pool only after a successful `init`; a failed one is still
    // owned here alone and is deleted directly.
    if (layer->init(me, other, status)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GameOverViewLayer::init(const ValueMap& me, const ValueMap& other, const char* status) {
    if (!PopupLayer::init()) return false;
    setOpacity(kVeilOpacity);
    animateUsers(me, other, status);
    return true;
}

void GameOverViewLayer::animateUsers(const ValueMap& me, const ValueMap& other, const char* status) {
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;

    // Values; a side without "score" has no result, an other without "id" no rematch.
    const VersusOutcome::Scores scores = VersusOutcome::scoresOf(me, other, status ? status : "");
    opponentId = scores.opponentId;
    const bool complete = me.count("score") && other.count("score") && opponentId >= 0;

    // Badges, bell, scores, chip rows and subtitle, as on the score layer.
    Label* subtitle = VersusOutcome::build(this, scores, me, other);

    // The title, at full size at once.
    Label* title = Label::createWithTTF("Well Done", kFontTitle, 68.f, Size::ZERO, TextHAlignment::CENTER,
                                        TextVAlignment::CENTER);
    if (title) {
        title->setName(kTitleName);
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
        title->setPosition(Vec2(0.5f * W, 0.75f * H));
        title->setPosition(Vec2(0.5f * W, 0.85f * H));
        addChild(title);
    }

    // "Rematch" above "Dashboard", centred at 0.15 H. The lower button reaches the bottom
    // edge there: it is raised so that it stays on the screen and, with a banner on screen,
    // above the banner, where it can be tapped.
    const float floor = AdsManager::getInstance()->isBannerReceived() ? MenuFrame::kBannerShare * H : 0.f;
    if (Menu* menu = Menu::create()) {
        menu->setName(kMenuName);
        if (complete) {
            if (MenuItemSprite* rematch = GameUtils::createDefaultButton("Rematch")) {
                rematch->setName(kRematchButtonName);
                rematch->setCallback([this](Ref*) { didClickRematch(); });
                menu->addChild(rematch);
            }
        }
        if (MenuItemSprite* dashboard = GameUtils::createDefaultButton("Dashboard")) {
            dashboard->setName(kDashboardButtonName);
            dashboard->setCallback([this](Ref*) { didClickDashboard(); });
            menu->addChild(dashboard);
        }
        menu->alignItemsVerticallyWithPadding(50.f);
        float lowest = 0.f;
        for (Node* item : menu->getChildren()) {
            lowest = std::min(lowest, item->getPositionY() - item->getAnchorPoint().y * item->getContentSize().height);
        }
        menu->setPosition(Vec2(0.5f * W, std::max(0.15f * H, floor + kButtonMargin - lowest)));
        for (Node* item : menu->getChildren()) {
            item->setScale(0.f);
            item->runAction(Sequence::create(DelayTime::create(1.f),
                                             EaseElasticOut::create(ScaleTo::create(0.4f, 1.f), 0.7f), nullptr));
        }
        addChild(menu);
    }

    // The outcome; no sound.
    const VersusOutcome::Texts texts = VersusOutcome::textsFor(scores, VersusOutcome::Screen::ResultPopup);
    if (title) title->setString(texts.title);
    if (subtitle) subtitle->setString(texts.subtitle);
}

Node* GameOverViewLayer::createUserNode(const char* name, const char* avatarUrl, const char* countryInitials,
                                        bool flagRight) {
    return PlayerBadge::createUserNode(name, avatarUrl, countryInitials, flagRight);
}

void GameOverViewLayer::didClickRematch() {
    SoundManager::getInstance()->playButtonEffect();
    GameManager* game = GameManager::getInstance();
    game->setGameMode(GameModeVersus);
    game->setFinalPlayer(false);
    game->setRematchId(opponentId);

    // The picker stands over the screen below as it does over any screen: the popup's own
    // content and veil go before the picture is taken, and come back when the picker goes.
    showOwnContent(false);
    Sprite* blur = MenuFrame::blurredCopy(this);
    SelectWorldLayer* worlds = SelectWorldLayer::create();
    if (!worlds) {
        showOwnContent(true);
        log("GameOverViewLayer: the world selection cannot be built");
        ErrorPopupLayer::showMessage(this, errorPopup, ErrorPopupLayer::kTryAgainText);
        return;
    }
    if (blur) {
        blur->setName(kWorldSelectionBlurName);
        worlds->addChild(blur, -1);
    }
    addChild(worlds, kWorldSelectionZOrder);
}

void GameOverViewLayer::showOwnContent(bool show) {
    if (!show) {
        if (!hiddenContent.empty()) return;
        for (Node* child : getChildren()) {
            // The picture of the screen below (z < 0) and popups over this one stay.
            if (child->getLocalZOrder() < 0 || dynamic_cast<PopupLayer*>(child) || !child->isVisible()) continue;
            child->setVisible(false);
            hiddenContent.push_back(child);
        }
        setOpacity(0);
        return;
    }
    for (Node* child : hiddenContent) child->setVisible(true);
    hiddenContent.clear();
    setOpacity(kVeilOpacity);
}

void GameOverViewLayer::removeChild(Node* child, bool cleanup) {
    const bool wasHidden = std::find(hiddenContent.begin(), hiddenContent.end(), child) != hiddenContent.end();
    if (wasHidden) hiddenContent.erase(std::find(hiddenContent.begin(), hiddenContent.end(), child));
    PopupLayer::removeChild(child, cleanup);
    if (hiddenContent.empty()) return;
    // The content comes back once no selection popup is left over it (the world selection
    // hands over to the level selection before it goes).
    for (Node* other : getChildren()) {
        if (dynamic_cast<CarouselPopup*>(other)) return;
    }
    showOwnContent(true);
}

void GameOverViewLayer::didClickDashboard() {
    SoundManager::getInstance()->playButtonEffect();
    // Has to stay the last step: removal may destroy the layer, so no member may be touched after
    // it.
    removeFromParent();
}
