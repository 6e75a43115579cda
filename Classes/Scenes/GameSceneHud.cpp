// GameScene: the heads-up display over the level (retry, pause, power-ups, moves and the
// tutorial's texts) and what its buttons do.
#include <algorithm>
#include <cstdio>
#include <string>

#include "AdsManager.h"
#include "ApiManager.h"
#include "Constants.h"
#include "GameManager.h"
#include "Helpers/GameUtils.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/PauseLayer.h"
#include "Scenes/LoginScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "store/StoreInventory.h"

using namespace engine;

namespace {

// Puts the buttons, counters and bubbles over a level and carries out what a tap on them asks for.
// createHud comes first: it stores its nodes in members that the click handlers read later, and a
// node that could not be made stays null, so the handlers test before use. A power-up button
// carries its store id as node name, which is how didClickPowerUp learns what to charge and which
// flag to set, while didClickPowerUps folds and unfolds the row. Retries are paid in chips through
// didClickUndo, except in the tutorial, whose own retry costs nothing. Pausing shows a blurred
// picture of the scene behind the pause layer.
constexpr const char* kBlurName = "blur";
// The blurred picture is made at this scale and drawn at its inverse, so 0.5 here means a sprite
// scale of 2 in blurredSnapshot().
constexpr float kBlurScale = 0.5f;
constexpr float kHudFade = 0.2f;
constexpr float kBubbleFade = 0.5f;
constexpr const char* kChips = "currency_chips";
// createHud() gives these two names to the badge and its number, and didClickPowerUp() finds both
// by them, so no pointers to them are kept.
constexpr const char* kCountBadgeName = "countBgSprite";
constexpr const char* kCountLabelName = "countLbl";
constexpr int kTutorialTagStart = 1000;

const Color4B kShadowColor(0, 0, 0, 40);

// Puts font, size and alignment first, so that most callers can leave out the box and the vertical
// alignment; the order differs from that of createWithTTF, which takes the box before the
// alignments.
Label* hudLabel(const std::string& text, const char* font, float size, TextHAlignment h = TextHAlignment::CENTER,
                const Size& box = Size::ZERO, TextVAlignment v = TextVAlignment::CENTER) {
    return Label::createWithTTF(text, font, size, box, h, v);
}

void addShadow(Label* label) {
    if (label) label->enableShadow(kShadowColor, Size(0.f, -1.f));
}

std::string intText(int value) {
    char text[32];
    // An int of 32 bits needs at most 11 characters and the terminator, as in -2147483648, so the
    // buffer cannot cut the number short.
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

int chipsBalance() { return store::StoreInventory::getInstance()->getItemBalance(kChips); }

bool inTutorialMode() { return GameManager::getInstance()->getGameMode() == GameModeTutorial; }

}  // namespace

void GameScene::createHud(const std::vector<std::string>& powerUps) {
    const bool signedIn = ApiManager::getInstance()->isLoggedIn();
    const bool tutorial = inTutorialMode();

    Menu* hudMenu = createHudButtons();
    createRetryBubble();
    // The game session names the level being played (the pause and score layers read it).
    GameManager::getInstance()->setWorld(world.c_str());
    GameManager::getInstance()->setLevel(level);
    MenuItemSprite* powerUpsButton = createPowerUpsButton(hudMenu);
    // Retries and power-ups are paid with the account's chips.
    if (!signedIn) {
        if (powerUpsButton) powerUpsButton->setVisible(false);
        if (retryButton) retryButton->setVisible(false);
    }
    if (!tutorial) fillPowerUpMenu(powerUps);
    if (powerUpMenu) {
        powerUpMenu->setVisible(false);
        powerUpMenu->setEnabled(false);
    }
    if (signedIn && !tutorial && !UserDefault::getInstance()->getBoolForKey(kTutorialPowerUpKey, false)) {
        createPowerUpHintBubble(powerUpsButton);
    }
    createPauseLayer();
    Label* movesTitle = createMovesCounter();
    // The level plays without the banner; a full-screen ad is made ready for its end.
    AdsManager::getInstance()->hideBannerAd();
    AdsManager::getInstance()->preloadFullScreenAd();
    if (tutorial) createTutorialHud(hudMenu, movesTitle);
}

Menu* GameScene::createHudButtons() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // The retry button, top left; its disabled look is its picture dimmed.
    retryButton = GameUtils::createRoundButton("images/ui/btn_retry.png", false, false);
    if (retryButton) {
        if (Sprite* dimmed = Sprite::create("images/ui/btn_retry.png")) {
            dimmed->setOpacity(120);
            retryButton->setDisabledImage(dimmed);
        }
        retryButton->setCallback([this](Ref* sender) { didClickUndo(sender); });
        retryButton->setAnchorPoint(Vec2(0.f, 1.f));
        retryButton->setPosition(Vec2(0.04f * w, 0.97f * h));
    }
    // The pause button, top right.
    MenuItemSprite* pauseButton = GameUtils::createRoundButton("images/ui/btn_pause.png", false, false);
    if (pauseButton) {
        pauseButton->setCallback([this](Ref* sender) { didClickPause(sender); });
        pauseButton->setAnchorPoint(Vec2(1.f, 1.f));
        pauseButton->setPosition(Vec2(0.96f * w, 0.97f * h));
    }
    // Both in one menu that fades in with the level.
    Menu* hudMenu = Menu::create();
    if (hudMenu) {
        if (retryButton) hudMenu->addChild(retryButton);
        if (pauseButton) hudMenu->addChild(pauseButton);
        hudMenu->setPosition(Vec2::ZERO);
        hudMenu->setAnchorPoint(Vec2::ZERO);
        hudMenu->setCascadeOpacityEnabled(true);
        hudMenu->setOpacity(0);
        hudMenu->runAction(FadeIn::create(kHudFade));
        addChild(hudMenu, kZHud);
    }
    return hudMenu;
}

void GameScene::createRetryBubble() {
    if (!retryButton) return;
    // The bubble under the retry button offers the paid retry after a wrong shot: "RETRY" and
    // its price in chips.
    const Size button = retryButton->getContentSize();
    retryBubble = Sprite::create("images/ui/img_retry_bubble.png");
    if (retryBubble) {
        retryBubble->setAnchorPoint(Vec2(0.18f, 1.f));
        retryBubble->setPosition(Vec2(0.5f * button.width, -0.15f * button.height));
        retryBubble->setCascadeOpacityEnabled(true);
        retryButton->setCascadeOpacityEnabled(true);
        retryBubble->setOpacity(0);
        retryButton->addChild(retryBubble);

        const Size bubble = retryBubble->getContentSize();
        if (Label* title = hudLabel("RETRY", kFontText, 14.f, TextHAlignment::LEFT)) {
            title->setTextColor(Color4B(0, 0, 0, 255));
            title->setAnchorPoint(Vec2(0.f, 0.62f));
            title->setPosition(Vec2(0.07f * bubble.width, 0.5f * bubble.height));
            retryBubble->addChild(title);
        }
        if (Sprite* chips = Sprite::create("images/ui/ico_chips.png")) {
            chips->setAnchorPoint(Vec2(1.f, 0.5f));
            chips->setPosition(Vec2(0.95f * bubble.width, 0.45f * bubble.height));
            chips->setScale(0.5f);
            retryBubble->addChild(chips);
            if (Label* cost = hudLabel(intText(retryCost), kFontText, 10.f, TextHAlignment::RIGHT)) {
                cost->setTextColor(Color4B(0, 0, 0, 255));
                cost->setAnchorPoint(Vec2(1.f, 0.62f));
                cost->setPosition(
                    Vec2(chips->getPositionX() - 0.55f * chips->getContentSize().width, 0.5f * bubble.height));
                retryBubble->addChild(cost);
            }
        }
    }
    // A player who cannot pay the retry cannot press it.
    if (chipsBalance() < retryCost) retryButton->setEnabled(false);
}

MenuItemSprite* GameScene::createPowerUpsButton(Menu* hudMenu) {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // The power-ups button, bottom right.
    MenuItemSprite* powerUpsButton = GameUtils::createRoundButton("images/ui/btn_powerup.png", false, false);
    if (powerUpsButton) {
        const Size size = powerUpsButton->getContentSize();
        powerUpsButton->setCallback([this](Ref*) { didClickPowerUps(); });
        powerUpsButton->setPosition(Vec2(0.96f * w - 0.5f * size.width, 0.03f * h + 0.5f * size.height));
        if (hudMenu) hudMenu->addChild(powerUpsButton);
        powerUpButtonWidth = size.width;
    }
    // The level's power-ups unfold from behind it.
    powerUpMenu = Menu::create();
    if (powerUpMenu) {
        powerUpMenu->setPosition(powerUpsButton ? powerUpsButton->getPosition() : Vec2::ZERO);
        powerUpMenu->setOpacity(0);
        powerUpMenu->setCascadeOpacityEnabled(true);
        powerUpMenu->runAction(FadeIn::create(kHudFade));
        addChild(powerUpMenu, kZHud - 1);
    }
    return powerUpsButton;
}

void GameScene::fillPowerUpMenu(const std::vector<std::string>& powerUps) {
    if (!powerUpMenu) return;
    // One button per power-up the level calls for, with the count the store holds on a badge;
    // one the player has none of is shown faint and cannot be pressed.
    for (const std::string& id : powerUps) {
        MenuItemSprite* button = GameUtils::createPowerupSpriteButton(
            GameUtils::getImageNameForPowerup(id.c_str(), false).c_str(),
            GameUtils::getImageNameForPowerup(id.c_str(), true).c_str());
        if (!button) {
            log("GameScene: no button for the power-up %s", id.c_str());
            continue;
        }
        button->setScale(0.5f);
        button->setName(id);
        const int balance = store::StoreInventory::getInstance()->getItemBalance(id);
        if (balance < 1) {
            if (Sprite* disabled = Sprite::create(GameUtils::getImageNameForPowerup(id.c_str(), false))) {
                button->setDisabledImage(disabled);
            }
            button->setEnabled(false);
            button->setOpacity(50);
        } else {
            button->setCallback([this](Ref* sender) { didClickPowerUp(sender); });
        }
        if (Sprite* badge = Sprite::create("images/ui/img_powerup_count.png")) {
            const Size size = button->getContentSize();
            badge->setName(kCountBadgeName);
            badge->setPosition(Vec2(0.85f * size.width, 0.85f * size.height));
            if (Label* count = hudLabel(intText(balance), kFontText, 8.f)) {
                count->setName(kCountLabelName);
                count->setAnchorPoint(Vec2(0.5f, 0.5f));
                const Size badgeSize = badge->getContentSize();
                count->setPosition(Vec2(0.5f * badgeSize.width, 0.5f * badgeSize.height));
                badge->addChild(count);
            }
            button->addChild(badge);
        }
        powerUpMenu->addChild(button);
    }
}

void GameScene::createPowerUpHintBubble(MenuItemSprite* powerUpsButton) {
    if (!powerUpMenu) return;
    // Until the player has opened them once, a bubble points at the power-ups.
    const Size powerUpsSize = powerUpsButton ? powerUpsButton->getContentSize() : Size::ZERO;
    powerUpHintBubble = Sprite::create("images/ui/img_retry_bubble.png");
    if (!powerUpHintBubble) return;
    powerUpHintBubble->setFlippedX(true);
    powerUpHintBubble->setFlippedY(true);
    powerUpHintBubble->setPosition(
        Vec2(powerUpMenu->getPositionX(), powerUpMenu->getPositionY() + 0.65f * powerUpsSize.height));
    powerUpHintBubble->setAnchorPoint(Vec2(0.8f, 0.f));
    powerUpHintBubble->setOpacity(0);
    powerUpHintBubble->setCascadeOpacityEnabled(true);
    addChild(powerUpHintBubble);
    if (Label* hint = hudLabel("POWERUPS", kFontText, 14.f)) {
        hint->setTextColor(Color4B(0, 0, 0, 255));
        hint->setAnchorPoint(Vec2(0.5f, 0.4f));
        const Size bubble = powerUpHintBubble->getContentSize();
        hint->setPosition(Vec2(0.5f * bubble.width, 0.5f * bubble.height));
        powerUpHintBubble->addChild(hint);
    }
    powerUpHintBubble->runAction(Sequence::create(DelayTime::create(1.f), FadeIn::create(kBubbleFade), nullptr));
}

void GameScene::createPauseLayer() {
    // The pause layer waits hidden; in a versus game it shows the opponent's badge.
    pauseLayer = PauseLayer::create();
    if (!pauseLayer) return;
    pauseLayer->setResumeCallback([this](Ref*) { didClickResume(); });
    addChild(pauseLayer, kZPause);
    pauseLayer->setVisible(false);
    GameManager* game = GameManager::getInstance();
    if (game->isFinalPlayer()) pauseLayer->setOpponent(game->getOpponent());
}

Label* GameScene::createMovesCounter() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // The move counter, top centre, under its title.
    Label* movesTitle = hudLabel("MOVES", kFontText, 14.f);
    if (movesTitle) {
        addShadow(movesTitle);
        movesTitle->setAnchorPoint(Vec2(0.5f, 0.5f));
        movesTitle->setPosition(Vec2(0.5f * w, 0.91f * h));
        movesTitle->setOpacity(0);
        movesTitle->runAction(FadeIn::create(kHudFade));
        addChild(movesTitle, kZHud);
    }
    movesLabel = hudLabel("0", kFontText, 30.f);
    if (movesLabel) {
        addShadow(movesLabel);
        movesLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        movesLabel->setPosition(Vec2(0.5f * w, 0.95f * h));
        movesLabel->setOpacity(0);
        movesLabel->runAction(FadeIn::create(kHudFade));
        addChild(movesLabel, kZHud);
    }
    return movesTitle;
}

void GameScene::createTutorialHud(Menu* hudMenu, Label* movesTitle) {
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    // The tutorial has no retry, pause or move counter: its title, SKIP and RETRY, and the
    // text that leads the player through the first shot instead.
    if (hudMenu) hudMenu->setVisible(false);
    if (movesLabel) movesLabel->setVisible(false);
    if (movesTitle) movesTitle->setVisible(false);
    if (Label* title = hudLabel("Tutorial", kFontTitle, 42.f)) {
        addShadow(title);
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->setPosition(Vec2(0.5f * w, 0.92f * h));
        addChild(title, kZHud);
    }
    MenuItemSprite* skip = GameUtils::createSmallDefaultButton("SKIP");
    MenuItemSprite* retry = GameUtils::createSmallDefaultButton("RETRY");
    if (Menu* tutorialMenu = Menu::create()) {
        if (skip) {
            skip->setAnchorPoint(Vec2(1.f, 0.f));
            skip->setPosition(Vec2(0.46f * w, 0.f));
            skip->setCallback([this](Ref*) { didClickSkipTutorial(); });
            tutorialMenu->addChild(skip);
        }
        if (retry) {
            retry->setAnchorPoint(Vec2(0.f, 0.f));
            retry->setPosition(Vec2(-0.46f * w, 0.f));
            retry->setCallback([this](Ref*) { didClickRetryTutorial(); });
            tutorialMenu->addChild(retry);
        }
        tutorialMenu->setPosition(Vec2(0.5f * w, 0.02f * h));
        tutorialMenu->setCascadeOpacityEnabled(true);
        tutorialMenu->setOpacity(0);
        tutorialMenu->runAction(FadeIn::create(kHudFade));
        addChild(tutorialMenu, kZHud);
    }
    const Size box(static_cast<float>(static_cast<int>(0.9f * w)), static_cast<float>(static_cast<int>(0.5f * h)));
    tutorialLabel = hudLabel("TOUCH A COIN AND PULL BACK TO SHOOT.", kFontText, 18.f, TextHAlignment::CENTER, box,
                             TextVAlignment::BOTTOM);
    if (tutorialLabel) {
        addShadow(tutorialLabel);
        tutorialLabel->setAnchorPoint(Vec2(0.5f, 0.f));
        tutorialLabel->setPosition(Vec2(0.5f * w, 0.1f * h));
        tutorialLabel->setOpacity(0);
        tutorialLabel->runAction(Sequence::create(DelayTime::create(0.5f), FadeTo::create(0.3f, 255), nullptr));
        tutorialLabel->setTag(kTutorialTagStart);
        addChild(tutorialLabel, kZHud);
    }
}

// Sells back one shot for retryCost chips. The balance is read once, before the payment, and
// serves both the check and the decision about the button at the end. A tap during a running undo
// is dropped, and one that cannot be paid for or has nothing to buy gives feedback but leaves
// moves, retries and chips alone.
void GameScene::didClickUndo(Ref*) {
    // Nothing while an undo runs.
    if (undoing) return;
    // The click; the bubble that offered the retry goes.
    SoundManager::getInstance()->playButtonEffect();
    if (retryBubble && retryBubble->getOpacity() != 0) retryBubble->runAction(FadeOut::create(kBubbleFade));
    // Only a player who holds the price can retry.
    const int balance = chipsBalance();
    if (retryCost > balance) return;

    // Set only in the branches that gave a move back, so the label, the retry count and the chips
    // change together or not at all.
    bool paid = false;
    if (passed) {
        // The last shot crossed the gate: only a shot taken can be bought back.
        if (!coinsHistory.empty() && moves > 0) {
            moves = std::max(moves - 1, 0);
            undo();
            log("UNDO: LEGIT - PAYED");
            paid = true;
        }
    } else if (moves > 0) {
        // A wrong shot: its undo may have run already; the move comes back either way. With
        // no move left to give back there is nothing to buy.
        if (static_cast<int>(coinsHistory.size()) >= moves) {
            // The history still holds a record for the wrong shot: with 3 moves, 3 records lead
            // here, while 2 mean that its undo has already run and only the move is returned. The
            // comparison needs the count from before the decrement below; lowering it first would
            // let 2 records pass and undo one shot too many.
            undo();
            log("UNDO: NOTLEGIT - PAYED");
        }
        moves = std::max(moves - 1, 0);
        log("STEP: NOTLEGIT");
        paid = true;
    }
    if (!paid) return;

    // The counter shows the move given back; the retry is paid, and the button stays enabled only
    // while another retry can be paid.
    if (movesLabel) movesLabel->setString(intText(moves));
    retries += 1;
    store::StoreInventory::getInstance()->takeItem(kChips, retryCost);
    // Looks ahead to the next retry. With a price of 100, a balance of 250 leaves 150 and the
    // button stays enabled; 150 leaves 50 and it is disabled.
    if (balance - retryCost < retryCost && retryButton) retryButton->setEnabled(false);
}

void GameScene::didClickPause(Ref*) {
    // The click; the level stops at once.
    SoundManager::getInstance()->playButtonEffect();
    paused = true;
    // The pause layer never holds two blurred pictures.
    if (pauseLayer) {
        // The picture has to be taken while the pause layer is still hidden, because visiting the
        // scene would otherwise draw that layer into its own background. When no picture can be
        // made, the layer opens with whatever background it had.
        if (Sprite* blur = blurredSnapshot()) {
            if (Node* old = pauseLayer->getChildByName(kBlurName)) old->removeFromParent();
            blur->setName(kBlurName);
            // The negative order puts the picture beneath the layer's children of order 0 and
            // above.
            pauseLayer->addChild(blur, -1);
        }
        // The pause layer shows over the level.
        pauseLayer->setVisible(true);
        pauseLayer->guardTouches();  // the taps that paused do not land on Resume or leave
    }
}

// The blurred picture stays in the hidden layer until the next pause replaces it.
void GameScene::didClickResume() {
    SoundManager::getInstance()->playButtonEffect();
    paused = false;
    if (pauseLayer) pauseLayer->setVisible(false);
}

// Toggles the row: a hidden menu unfolds, a visible one folds. didClickPowerUp() relies on this
// too and calls it to close the row after a choice.
void GameScene::didClickPowerUps() {
    // The click; the buttons then unfold or fold back.
    SoundManager::getInstance()->playButtonEffect();
    if (!powerUpMenu) return;
    const std::vector<Node*> buttons = powerUpMenu->getChildren();
    const int n = static_cast<int>(buttons.size());

    if (!powerUpMenu->isVisible()) {
        // Unfold.
        if (powerUpHintBubble) {
            // Stored and flushed on unfolding, so that createHud() makes no hint bubble for later
            // levels.
            UserDefault::getInstance()->setBoolForKey(kTutorialPowerUpKey, true);
            UserDefault::getInstance()->flush();
            if (powerUpHintBubble->getOpacity() != 0) powerUpHintBubble->runAction(FadeOut::create(kBubbleFade));
        }
        powerUpMenu->setEnabled(true);
        powerUpMenu->setVisible(true);
        for (int i = 0; i < n; ++i) {
            Node* button = buttons[static_cast<size_t>(i)];
            // The menu is hidden as soon as the last button is back, while the earlier ones
            // started later and may still be moving. Stopping them keeps an old fold from pulling
            // against the new unfold.
            button->stopAllActions();
            // Counts places from the right, with 10 units between buttons. For three buttons 50
            // wide and an opener 60 wide, the distances are 194, 134 and 74: the first button goes
            // farthest left, and 24 units keep the row clear of the opener. The full width is used
            // because the buttons end at scale 1.
            const float x = button->getContentSize().width * static_cast<float>(n - i) +
                            10.f * static_cast<float>(n - i - 1) + 0.4f * powerUpButtonWidth;
            button->runAction(Sequence::create(
                DelayTime::create(0.05f * static_cast<float>(i)),
                EaseOut::create(MoveTo::create(0.3f, Vec2(-x, button->getPositionY())), 0.7f),
                EaseElasticOut::create(ScaleTo::create(0.5f, 1.f), 0.5f), nullptr));
        }
        return;
    }

    // Fold, the last button first; the last one hides the menu when it is back.
    for (int i = 0; i < n; ++i) {
        Node* button = buttons[static_cast<size_t>(i)];
        // The delay runs against the index: of three buttons the last has d = 0 and starts at
        // once, the first has d = 2 and waits 0.1 seconds.
        const int d = n - 1 - i;
        button->stopAllActions();
        // The unfolding in reverse: the button shrinks to half size first and then slides back to
        // x = 0 behind the opener.
        std::vector<FiniteTimeAction*> steps{
            DelayTime::create(0.05f * static_cast<float>(d)),
            EaseElasticIn::create(ScaleTo::create(0.5f, 0.5f), 0.5f),
            EaseOut::create(MoveTo::create(0.3f, Vec2(0.f, button->getPositionY())), 0.7f)};
        if (d == 0) steps.push_back(CallFunc::create([this]() {
                if (powerUpMenu) powerUpMenu->setVisible(false);
            }));
        button->runAction(Sequence::create(steps));
    }
}

void GameScene::didClickPowerUp(Ref* sender) {
    // The click; the buttons fold away, and none takes a press until they unfold again.
    SoundManager::getInstance()->playButtonEffect();
    // Blocks a second choice while the row folds; the next unfolding enables the menu again.
    if (powerUpMenu) powerUpMenu->setEnabled(false);
    didClickPowerUps();

    // A power-up is in force for the rest of the level.
    auto* item = dynamic_cast<MenuItemSprite*>(sender);
    if (!item) return;
    item->setEnabled(false);
    const std::string& id = item->getName();
    // Stays null for an id that is none of the three known power-ups, in which case nothing is
    // taken from the store or recorded as used.
    bool* flag = nullptr;
    if (id == kIAPPowerUpAttract) flag = &magnetShield;
    else if (id == kIAPPowerUpSticky) flag = &antiSticky;
    else if (id == kIAPPowerUpSlip) flag = &antiSlip;
    if (flag) {
        store::StoreInventory::getInstance()->takeItem(id, 1);
        usedPowerUps.push_back(id);
        *flag = true;
    }

    // Its badge counts one fewer.
    if (Node* badge = item->getChildByName(kCountBadgeName)) {
        if (auto* count = dynamic_cast<Label*>(badge->getChildByName(kCountLabelName))) {
            // The number is read back from the label instead of the store, so a badge showing 3
            // goes to 2.
            count->setString(intText(std::atoi(count->getString().c_str()) - 1));
        }
    }
}

// The finished flag is written to storage before the scene changes. If the login scene cannot be
// made, the tutorial stays on screen.
void GameScene::didClickSkipTutorial() {
    SoundManager::getInstance()->playButtonEffect();
    UserDefault::getInstance()->setBoolForKey(kUDTutorialFinished, true);
    UserDefault::getInstance()->flush();
    if (Scene* login = LoginScene::createScene()) {
        Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, login, kTransitionColor));
    }
}

// A free restart: the histories are cut to their first record, so that a single undo() goes back
// to the start however many shots were taken.
void GameScene::didClickRetryTutorial() {
    // Nothing while an undo runs.
    if (undoing) return;
    SoundManager::getInstance()->playButtonEffect();
    // Nothing to take back before the first shot.
    if (coinsHistory.empty()) return;
    // Back to where the coins and the camera were before the first shot.
    coinsHistory.resize(1);
    // The emptiness test matters because resize(1) on an empty history would add a default record
    // instead of dropping later ones; the return above protects coinsHistory in the same way.
    if (!gameHistory.empty()) gameHistory.resize(1);
    // Taken back as one undo, behind its flash.
    undo();
}

// Draws the scene into the render texture and returns a blurred sprite of it, or null when there
// is no texture or the blur fails. The drawing has to stand between beginWithClear() and end() to
// land in the texture instead of on the screen.
Sprite* GameScene::blurredSnapshot() {
    if (!snapshot) return nullptr;
    snapshot->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
    visit(Director::getInstance()->getRenderer(), AffineTransform::IDENTITY, 0);
    snapshot->end();
    Sprite* blur = GameUtils::blurSprite(snapshot->getSprite(), kBlurScale);
    if (!blur) return nullptr;
    // Undoes the reduction, so the picture covers the screen again: half size times 2.
    blur->setScale(1.f / kBlurScale);
    blur->setPosition(Vec2(visibleSize.width * 0.5f, visibleSize.height * 0.5f));
    return blur;
}
