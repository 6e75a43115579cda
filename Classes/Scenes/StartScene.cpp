/*
 * Builds the home screen: chip counter, menu buttons, three tabs and a table listing the games of
 * the selected tab. The games come from a cached property list that readGameList holds as one
 * shared map; createdGames, invitedGames and pastGames point into that map, and selectedGames
 * picks one of them for the table callbacks. On start the cached rows are shown first and a
 * refresh is then requested; didParseGames reads the file again and redraws. Row buttons carry the
 * row index + 1 as their tag, so a tap finds its game in the list again. Declining puts up the
 * loading popup until the refreshed games arrive, the update fails or a timeout runs out.
 */
#include "Scenes/StartScene.h"

#include <climits>
#include <cstdio>
#include <algorithm>
#include <string>

#include "GameManager.h"
#include "GameMode.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/CountryHelper.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "Helpers/UrlSprite.h"
#include "NativeManager.h"
#include "Scenes/AwardScene.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/GameOverViewLayer.h"
#include "Scenes/MenuFrame.h"
#include "Scenes/RankingScene.h"
#include "Scenes/SettingsScene.h"
#include "Scenes/ShopScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/BackgroundRelease.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TableViewCell.h"

#include "Scenes/Layers/HudLayer.h"
#include "Scenes/Layers/VersusOutcome.h"
#include "Scenes/NewGameScene.h"

using namespace engine;

namespace {

// A name or a world line too long for the room left of the row's buttons is cut and ends in
// "…", so no button covers it.
void fitNameBeforeButtons(TableViewCell* cell, float rowEnd) {
    // Starts from the row's right limit and moves left to the leftmost button edge. With a row 320
    // wide the menu stands at 304; a button 60 wide, anchored on its right side and placed at -66,
    // begins at 304 - 66 - 60 = 178.
    float end = rowEnd;
    if (Node* menu = cell->getChildByName("btnMenu")) {
        for (Node* item : menu->getChildren()) {
            // Left edge of the button in row coordinates: the anchor share of the scaled width is
            // taken off its position, so the sum holds for buttons anchored on the right as well
            // as in the centre.
            const float left = menu->getPositionX() + item->getPositionX() -
                               item->getAnchorPoint().x * item->getContentSize().width * item->getScaleX();
            end = std::min(end, left);
        }
    }
    for (const char* labelName : {"nameLbl", "worldLbl"}) {
        if (auto* label = dynamic_cast<Label*>(cell->getChildByName(labelName))) {
            // The 4 points keep a gap between text and button. In the example above a label
            // starting at 64 may be 178 - 64 - 4 = 110 wide. A row without buttons is measured
            // against rowEnd alone.
            GameUtils::fitLabelToWidth(label, end - label->getPositionX() - 4.f);
        }
    }
}

const Color3B kTransitionColor(98, 221, 251);
const Color3B kBlack(0, 0, 0);
constexpr float kTransitionDuration = 0.3f;
const Color4B kShadowColor(0, 0, 0, 40);
const char* const kFontText = "fonts/LondrinaSolid-Regular.ttf";
const char* const kGameListFile = "GameList.plist";
// The lists before the cache was read, and of an unknown tab.
const ValueVector kNoGames;
const char* const kAvatarDefault = "images/ui/img_avatar_default.png";
const char* const kFlagPlaceholder = "images/ui/flags/placeholder.png";
// This is 1000 below INT_MAX, so the counter lies above the screen's other content while the
// loading and result popups, added at INT_MAX, still cover it.
constexpr int kChipCounterZ = 2147482647;
// Tag of the action that takes the loading popup down when a decline's refresh never comes.
constexpr int kDeclineTimeoutTag = 4103;

// Returns null when the font gives no label, so callers test the result before placing it. The
// zero size sets no fixed box: the label is as large as its text, and the anchor decides which
// side stays put when the text changes.
Label* makeLabel(const std::string& text, float size, TextHAlignment h, const Vec2& anchor, const Size& shadowOffset) {
    Label* label = Label::createWithTTF(text, kFontText, size, Size::ZERO, h, TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->enableShadow(kShadowColor, shadowOffset);
    return label;
}

// The format must hold exactly one %s and no other conversion, since only one argument is passed.
// "WON IN %s CLASS" with "DESERT" gives "WON IN DESERT CLASS"; a result longer than 255 bytes is
// cut to fit the buffer.
std::string formatText(const char* format, const std::string& value) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, value.c_str());
    return buffer;
}

std::string flagPicture(const std::string& initials) {
    // Without initials the placeholder is used, so a row still gets a picture node that a later
    // refill can give another texture.
    return initials.empty() ? std::string(kFlagPlaceholder) : "images/ui/flags/" + initials + ".png";
}

bool hasKey(const ValueMap& map, const char* key) { return map.find(key) != map.end(); }

// The two sides of a game as seen by the signed-in player.
struct Sides {
    ValueMap me;
    ValueMap other;
    bool iAmChallenger = false;
};

Sides sidesOf(const ValueMap& game) {
    Sides sides;
    // A game without an opponent entry, such as the empty map of a row past the list's end, gives
    // two empty sides.
    if (!hasKey(game, "opponent")) return sides;
    sides.other = valueForKey(game, "opponent").asValueMap();
    // The signed-in player's id decides the sides: if it equals the opponent's id the player was
    // invited, otherwise the player is taken to be the challenger.
    if (ApiManager::getInstance()->getApiUserId() == valueForKey(sides.other, "id").asInt()) {
        // The order matters: the opponent entry has to be saved as the player's own side before
        // the challenger overwrites it.
        sides.me = sides.other;
        sides.other = valueForKey(game, "challenger").asValueMap();
    } else {
        sides.iAmChallenger = true;
        sides.me = valueForKey(game, "challenger").asValueMap();
    }
    return sides;
}

// The invitation a row button stands for (tag = index + 1), or null for a bad sender or tag.
const ValueMap* invitationFor(Ref* sender, const ValueVector& invited) {
    MenuItem* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return nullptr;
    // Undoes the + 1 of rebuildButtons: tag 1 is row 0. A tag of 0 gives -1 and is refused, as is
    // a tag beyond a list that has become shorter since the row was drawn.
    const int index = item->getTag() - 1;
    if (index < 0 || index >= static_cast<int>(invited.size())) {
        log("[StartScene] no invitation for button tag %i", item->getTag());
        return nullptr;
    }
    return &invited[static_cast<size_t>(index)].asValueMap();
}

}  // namespace

Scene* StartScene::createScene() {
    Scene* scene = Scene::create();
    StartScene* layer = StartScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

// The three list pointers start at the shared empty list and are never null, so selectedGames and
// reloadData can follow them before a file has been read. Registration happens here already, so
// callbacks that touch child nodes have to allow for init not having made them yet.
StartScene::StartScene() : createdGames(&kNoGames), pastGames(&kNoGames), invitedGames(&kNoGames) {
    AdsManager::getInstance()->addDelegate(this);
    ApiManager::getInstance()->addDelegate(this);
}

// Leaving both delegate lists is essential: the two managers are singletons that outlive the
// screen and would otherwise call a destroyed object. The render texture was retained in init, so
// it is released exactly once here.
StartScene::~StartScene() {
    ApiManager::getInstance()->removeDelegate(this);
    AdsManager::getInstance()->removeDelegate(this);
    // Should a newer cache have replaced it, the list shown goes with its last holder.
    releaseInBackground(std::move(gameList));
    if (renderTexture) renderTexture->release();
    renderTexture = nullptr;
}

void StartScene::onEnter() { Node::onEnter(); }

// The clean-up waits for the end of the transition, because the previous screen is still drawn
// during the fade and its frames are in use until then.
void StartScene::onEnterTransitionDidFinish() {
    BaseSceneLayer::onEnterTransitionDidFinish();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}

// The flag is set by the handlers that lead to another menu screen. PLAY leaves it false, so the
// sprite frames stay cached on the way into a level, while unused textures are dropped in both
// cases.
void StartScene::onExit() {
    BaseSceneLayer::onExit();
    if (releaseFramesOnExit) SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
}

bool StartScene::init() {
    if (!BaseSceneLayer::init()) return false;
    // The home screen keeps its sprite frames when it goes; one page view.
    releaseFramesOnExit = false;
    NativeManager::trackPageView("Home");
    visibleSize = Director::getInstance()->getVisibleSize();
    const float W = visibleSize.width;
    const float H = visibleSize.height;
    // The render target of the blurred picture under the result popup.
    const Size size = getContentSize();
    // RGBA4444 takes 16 bits a pixel, half of RGBA8888, which a blurred backdrop can bear. The
    // picture is retained because it is not a child of the layer, and may be null, in which case
    // there is nothing to retain.
    renderTexture = GameUtils::createSnapshot(size, Texture2D::PixelFormat::RGBA4444);
    if (renderTexture) renderTexture->retain();
    // The chip counter, the menu backdrop and the node that holds the screen's content.
    if (HudLayer* hud = HudLayer::create()) addChild(hud, kChipCounterZ);
    if (BackgroundLayer* background = BackgroundLayer::create("menu")) addChild(background, 0);
    contentNode = Node::create();
    addChild(contentNode);
    // Settings, hidden without a stored profile.
    if (MenuItemSprite* settings = GameUtils::createMenuAlphaSprite("images/ui/ico_settings.png", 150)) {
        settings->setAnchorPoint(Vec2(0.5f, 0.5f));
        settings->setCallback([this](Ref* sender) { didClickSettings(sender); });
        settings->setName("settingsButton");
        Menu* menu = Menu::create(settings, nullptr);
        menu->setPosition(Vec2(0.06f * W, 0.96f * H));
        menu->setName("settingsMenu");
        FileUtils* files = FileUtils::getInstance();
        // The profile file is looked for only once, while the screen is built; a file written
        // later shows the button when the home screen is next made.
        if (!files->isFileExist(files->getWritablePath() + "User.plist")) menu->setVisible(false);
        addChild(menu);
    }
    // Ranking, shop, awards and the new-game button.
    Menu* mainMenu = Menu::create();
    struct Round {
        const char* picture;
        const char* text;
        const char* name;
        float x;
        void (StartScene::*handler)(Ref*);
    };
    const Round rounds[] = {
        {"images/ui/btn_ranking.png", "RANKING", "rankingButton", -0.25f * W, &StartScene::didClickRanking},
        {"images/ui/btn_shop.png", "SHOP", "shopButton", 0.f, &StartScene::didClickShop},
        {"images/ui/btn_awards.png", "AWARDS", "awardsButton", 0.25f * W, &StartScene::didClickAwards},
    };
    for (const Round& round : rounds) {
        MenuItemSprite* button = GameUtils::createRoundButton(round.picture, true, false);
        if (!button) continue;
        // The handler is copied so that the callback captures the member pointer by value; the
        // table of buttons is local to init and gone by the time a button is tapped.
        auto handler = round.handler;
        button->setCallback([this, handler](Ref* sender) { (this->*handler)(sender); });
        button->setPosition(Vec2(round.x, 0.f));
        button->setName(round.name);
        if (Label* label = makeLabel(round.text, 16.f, TextHAlignment::CENTER, Vec2(0.5f, 0.1f), Size(0.f, -1.f))) {
            label->setPosition(Vec2(button->getContentSize().width * 0.5f, 0.f));
            button->addChild(label);
        }
        mainMenu->addChild(button);
    }
    if (MenuItemSprite* start = GameUtils::createDefaultButton("Start new game")) {
        start->setCallback([this](Ref* sender) { didClickStartNewGame(sender); });
        start->setPosition(Vec2(0.f, -0.15f * H));
        start->setName("startNewGameButton");
        mainMenu->addChild(start);
    }
    mainMenu->setPosition(Vec2(0.5f * W, 0.73f * H));
    contentNode->addChild(mainMenu);
    // The logo.
    if (Sprite* logo = Sprite::create("images/ui/img_logo.png")) {
        logo->setPosition(Vec2(0.5f * W, 0.85f * H));
        contentNode->addChild(logo);
    }
    // Tabs; the selected one is shown disabled.
    tabMenu = Menu::create();
    const char* const tabTexts[] = {"INVITES", "CURRENT", "PAST"};
    // The tab tags have to run from 1 to 3 without a gap and in the order of the texts, because
    // the text is looked up with tag - 1. The same tags are the values of selectedTab.
    for (int tag = kTabInvites; tag <= kTabPast; ++tag) {
        MenuItemSprite* tab = GameUtils::createTabButton(tabTexts[tag - 1]);
        if (!tab) continue;
        tab->setTag(tag);
        tab->setName(std::string("tab") + tabTexts[tag - 1]);
        tab->setCallback([this](Ref* sender) { didClickTab(sender); });
        if (tag == kTabInvites) tab->setEnabled(false);
        tabMenu->addChild(tab);
    }
    selectedTab = kTabInvites;
    tabMenu->setPosition(Vec2(0.5f * W, 0.48f * H));
    tabMenu->alignItemsHorizontallyWithPadding(5.f);
    contentNode->addChild(tabMenu);
    // The text shown while the selected tab lists no game.
    noGamesLabel = makeLabel("NO GAMES FOUND", 16.f, TextHAlignment::CENTER, Vec2(0.5f, 0.5f), Size(0.f, -1.f));
    if (noGamesLabel) {
        noGamesLabel->setPosition(Vec2(0.5f * W, 0.26f * H));
        contentNode->addChild(noGamesLabel);
    }
    // The list of the selected tab's games, filled top down.
    tableView = CustomTableView::create(this, Size(W, 0.44f * H));
    // The table is the one part init cannot do without; buttons, logo and labels that fail to load
    // are simply left out.
    if (!tableView) return false;
    tableView->setDelegate(this);
    tableView->setVerticalFillOrder(CustomTableView::VerticalFillOrderTopDown);
    tableView->setPosition(Vec2::ZERO);
    tableView->setClippingToBounds(true);
    addChild(tableView);
    // The list's first rows, then the loading popup, hidden.
    reloadData();
    loadingPopup = LoadingPopupLayer::create();
    if (loadingPopup) {
        loadingPopup->hide(true);
        addChild(loadingPopup, INT_MAX);
    }
    // Room for the banner when one shows.
    if (AdsManager::getInstance()->showBannerAd()) updateViewWithBanner();
    return true;
}

// Returns a reference into the shared map, valid until readGameList takes over a newer one. The
// table's row count and row contents both come from here, so they always speak of the same list.
const ValueVector& StartScene::selectedGames() const {
    switch (selectedTab) {
        case kTabInvites: return *invitedGames;
        case kTabCurrent: return *createdGames;
        case kTabPast: return *pastGames;
        default: return kNoGames;
    }
}

// Returns false and leaves the present lists untouched when the file gives nothing, so rows
// already shown survive a failed read. The caller redraws only after true.
bool StartScene::readGameList() {
    FileUtils* files = FileUtils::getInstance();
    std::shared_ptr<const ValueMap> content = files->getSharedValueMapFromFile(files->getWritablePath() + kGameListFile);
    if (content->empty()) return false;
    // The groups are read where the cache holds them: a long list is not copied, and the one
    // it replaces is let go of off the main thread.
    std::shared_ptr<const ValueMap> previous = std::move(gameList);
    gameList = std::move(content);
    createdGames = &valueForKey(*gameList, "created").asValueVector();
    invitedGames = &valueForKey(*gameList, "invited").asValueVector();
    pastGames = &valueForKey(*gameList, "past").asValueVector();
    releaseInBackground(std::move(previous));
    return true;
}

// The file is read here only while all three lists are empty; with games in memory the method just
// asks for fresh ones. The request goes out in either case, so cached rows are replaced once
// didParseGames runs.
void StartScene::reloadData() {
    if (createdGames->empty() && invitedGames->empty() && pastGames->empty()) {
        if (readGameList()) {
            reloadTable();
        } else if (noGamesLabel) {
            noGamesLabel->setVisible(true);
        }
    }
    updateData();
}

// Nothing comes back from this call; new games reach the rows through didParseGames.
void StartScene::updateData() { ApiManager::getInstance()->getGames(1, false); }

// To be called after each change of the lists or of selectedTab, as the table does not notice
// either by itself. Table and "no games" text are shown in turn: exactly one of them is visible,
// judged by the selected tab alone, so an empty PAST tab shows the text even with open
// invitations.
void StartScene::reloadTable() {
    if (!tableView) return;
    tableView->reloadData();
    const bool empty = selectedGames().empty();
    tableView->setVisible(!empty);
    if (noGamesLabel) noGamesLabel->setVisible(empty);
}

void StartScene::updateViewWithBanner() {
    MenuFrame::makeRoomForBanner(tableView, MenuFrame::kBannerShare * visibleSize.height);
}

void StartScene::didReceiveBannerAd() { updateViewWithBanner(); }

void StartScene::scrollViewDidScroll(CustomScrollView* /*view*/) {}

void StartScene::scrollViewDidZoom(CustomScrollView* /*view*/) {}

void StartScene::didParseGames() {
    if (loadingPopup) {
        // The timeout is cancelled together with hiding the popup; left running, it could take
        // down the popup of a decline made shortly afterwards.
        loadingPopup->stopActionByTag(kDeclineTimeoutTag);
        loadingPopup->hide(true);
    }
    if (readGameList()) reloadTable();
}

// Answers the decline sent by didClickDecline. A failure hides the popup at once and the
// invitation stays listed; a success keeps it up until the refreshed games are read.
void StartScene::didUpdateGame(network::HttpResponse* /*response*/, bool success) {
    if (!loadingPopup) return;
    if (!success) {
        loadingPopup->hide(true);
        return;
    }
    // The client refreshes the games now and didParseGames takes the popup down. That refresh
    // can fail without any callback, and the popup swallows every touch on a screen without a
    // back key, so it is taken down anyway after a while.
    loadingPopup->stopActionByTag(kDeclineTimeoutTag);
    LoadingPopupLayer* popup = loadingPopup;
    // The action runs on the popup itself, so the pointer it captures is its own target and the
    // callback does not depend on the screen object.
    Action* timeout = Sequence::create(DelayTime::create(kDeclineRefreshTimeout), CallFunc::create([popup] {
                                           log("[StartScene] games did not arrive after the decline");
                                           popup->hide(true);
                                       }),
                                       nullptr);
    timeout->setTag(kDeclineTimeoutTag);
    loadingPopup->runAction(timeout);
}

void StartScene::didClickTab(Ref* sender) {
    SoundManager::getInstance()->playButtonEffect();
    if (tabMenu) {
        for (Node* child : tabMenu->getChildren()) {
            // Enabling all tabs first means the previously selected one need not be remembered.
            // The tapped tab is then disabled, which both marks it as selected and keeps it from
            // being tapped again.
            if (MenuItem* item = dynamic_cast<MenuItem*>(child)) item->setEnabled(true);
        }
    }
    MenuItem* item = dynamic_cast<MenuItem*>(sender);
    if (!item) return;
    item->setEnabled(false);
    selectedTab = item->getTag();
    reloadTable();
}

void StartScene::didClickPlay(Ref* sender) {
    SoundManager::getInstance()->playButtonEffect();
    const ValueMap* invitation = invitationFor(sender, *invitedGames);
    if (!invitation) return;
    // Copied because the pointer leads into the shared list, which a refresh may replace; the copy
    // serves all the reads below.
    const ValueMap game = *invitation;
    GameManager* manager = GameManager::getInstance();
    // The reset comes before the setters so that it cannot undo them, and all of them come before
    // the level is created, so the game's data is in place by then.
    manager->reset();
    manager->setGameMode(GameModeVersus);
    manager->setFinalPlayer(true);
    // In an invitation the signed-in player is the invited side: the stored challenger becomes the
    // opponent and the stored opponent becomes the player.
    manager->setOpponent(valueForKey(game, "challenger").asValueMap());
    manager->setMe(valueForKey(game, "opponent").asValueMap());
    const std::string world = valueForKey(game, "world").asString();
    const int level = valueForKey(game, "level").asInt();
    manager->setGameId(valueForKey(game, "id").asDouble());
    Scene* scene = GameScene::createScene(world.c_str(), level);
    // When the level cannot be built the home screen stays and tells the player; the invitation is
    // still in the list and can be tried again.
    if (!scene) {
        log("[StartScene] the level %s %i could not be built", world.c_str(), level);
        tellScreenFailed();
        return;
    }
    Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, scene, kBlack));
}

void StartScene::didClickDecline(Ref* sender) {
    SoundManager::getInstance()->playButtonEffect();
    const ValueMap* invitation = invitationFor(sender, *invitedGames);
    if (!invitation) return;
    // The id is taken out before the update is sent, so nothing depends on the list afterwards. A
    // double holds whole numbers exactly up to 2^53, far beyond the range of a 32-bit int.
    const double id = valueForKey(*invitation, "id").asDouble();
    ApiManager::getInstance()->updateGame(id, 0, "rejected", 0, "");
    // The row is not removed here; it goes when the refreshed list is read. Until then the popup
    // takes the touches, so the same invitation cannot be declined twice.
    if (loadingPopup) loadingPopup->show(true);
}

// Common way out for the menu buttons. A null scene is not passed on to the transition: the
// failure is logged, with `what` completing the sentence, and the player gets the error popup.
void StartScene::leaveFor(Scene* scene, const char* what) {
    if (!scene) {
        log("[StartScene] the %s could not be made; the home screen stays", what);
        tellScreenFailed();
        return;
    }
    Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, scene, kTransitionColor));
}

void StartScene::tellScreenFailed() { ErrorPopupLayer::showMessage(this, errorPopup, ErrorPopupLayer::kTryAgainText); }

void StartScene::didClickSettings(Ref* /*sender*/) {
    // Set before the scene is replaced, because onExit reads it when this screen goes. The other
    // menu handlers do the same.
    releaseFramesOnExit = true;
    SoundManager::getInstance()->playButtonEffect();
    leaveFor(SettingsScene::createScene(), "settings screen");
}

void StartScene::didClickRanking(Ref* /*sender*/) {
    releaseFramesOnExit = true;
    SoundManager::getInstance()->playButtonEffect();
    leaveFor(RankingScene::createScene(), "leaderboard screen");
}

void StartScene::didClickShop(Ref* /*sender*/) {
    releaseFramesOnExit = true;
    SoundManager::getInstance()->playButtonEffect();
    leaveFor(ShopScene::createScene(), "shop screen");
}

void StartScene::didClickAwards(Ref* /*sender*/) {
    releaseFramesOnExit = true;
    SoundManager::getInstance()->playButtonEffect();
    leaveFor(AwardScene::createScene(), "awards screen");
}

void StartScene::didClickStartNewGame(Ref* /*sender*/) {
    releaseFramesOnExit = true;
    SoundManager::getInstance()->playButtonEffect();
    leaveFor(NewGameScene::createScene(), "new game screen");
}

// --- Game rows ----------------------------------------------------------------------------

Size StartScene::tableCellSizeForIndex(CustomTableView* /*table*/, long /*idx*/) {
    return Size(visibleSize.width, kRowHeight);
}

long StartScene::numberOfCellsInTableView(CustomTableView* /*table*/) {
    return static_cast<long>(selectedGames().size());
}

// Builds only what rows have in common and leaves the texts empty. The names given to the children
// are the contract with tableCellAtIndex and rebuildButtons, which find them by name; renaming one
// here silently stops it from being filled.
TableViewCell* StartScene::newCell() {
    const float W = visibleSize.width;
    TableViewCell* cell = TableViewCell::create();
    if (Sprite* divider = Sprite::create("images/ui/img_divider_wide.png")) {
        divider->setAnchorPoint(Vec2(0.f, 1.f));
        divider->setPosition(Vec2(0.f, kRowHeight));
        cell->addChild(divider);
    }
    Sprite* stencil = Sprite::create(kAvatarDefault);
    ClippingNode* avatarClip = ClippingNode::create(stencil);
    avatarClip->setInverted(false);
    // Only stencil pixels with an alpha above 0.4 let the avatar through, which gives the square
    // picture the outline of the default avatar.
    avatarClip->setAlphaThreshold(0.4f);
    avatarClip->setPosition(Vec2(0.1f * W, 30.f));
    avatarClip->setName("avatarClippingNode");
    const Size stencilSize = stencil ? stencil->getContentSize() : Size(40.f, 40.f);
    if (UrlSprite* avatar = UrlSprite::create("", Size(stencilSize.width * 0.99f, stencilSize.height * 0.99f), kAvatarDefault)) {
        avatar->setClippingEnabled(false);
        avatar->setName("profUrlSprite");
        avatarClip->addChild(avatar);
    }
    cell->addChild(avatarClip);
    Sprite* border = Sprite::create("images/ui/img_avatar_border.png");
    if (border) {
        border->setPosition(avatarClip->getPosition());
        cell->addChild(border, 10);
    }
    // The bordered picture is taller than a row: it is fitted between the dividers.
    MenuFrame::fitAvatar(avatarClip, border, kRowHeight);
    if (Label* name = makeLabel("", 18.f, TextHAlignment::LEFT, Vec2(0.f, 0.5f), Size(0.f, -1.f))) {
        name->setPosition(Vec2(0.2f * W, 36.f));
        name->setName("nameLbl");
        cell->addChild(name);
    }
    if (Label* state = makeLabel("", 8.f, TextHAlignment::LEFT, Vec2(0.f, 0.5f), Size(0.f, -0.5f))) {
        state->setPosition(Vec2(0.2f * W, 18.f));
        state->setName("worldLbl");
        cell->addChild(state);
    }
    Node* flag = Node::create();
    flag->setPosition(Vec2(0.13f * W, 12.f));
    flag->setScale(0.4f);
    flag->setName("flagNode");
    Sprite* mask = Sprite::create("images/ui/img_flag_mask.png");
    ClippingNode* flagClip = ClippingNode::create(mask);
    flagClip->setInverted(false);
    flagClip->setAlphaThreshold(0.09f);
    flagClip->setName("flagClipNode");
    flag->addChild(flagClip);
    if (Sprite* frame = Sprite::create("images/ui/img_flag_frame.png")) flag->addChild(frame);
    // The order 15 puts the small flag above the avatar border at 10, which in turn covers the
    // clipped picture.
    cell->addChild(flag, 15);
    return cell;
}

// Works in two stages: first the game is turned into plain texts and picture names, then a new or
// recycled row is filled with them. As rows move between games and tabs, each refill has to set or
// hide everything that can differ, or the row would show remains of its former game.
TableViewCell* StartScene::tableCellAtIndex(CustomTableView* table, long idx) {
    // The game of the row (an empty map past the list's end) and its status.
    const ValueVector& games = selectedGames();
    ValueMap game;
    if (idx >= 0 && idx < static_cast<long>(games.size())) game = games[static_cast<size_t>(idx)].asValueMap();
    const std::string status = valueForKey(game, "status").asString();
    // Which side of the game is the player's, and the opponent's name.
    const Sides sides = sidesOf(game);
    const std::string name = hasKey(sides.other, "username") ? valueForKey(sides.other, "username").asString() : "";
    // The row's subtitle: the invitation, the game running or the past game's outcome.
    std::string worldText;
    std::string subtitle;
    if (hasKey(game, "world")) {
        worldText = valueForKey(game, "world").asString();
        GameUtils::stringToUpper(worldText);
        if (selectedTab == kTabInvites) {
            subtitle = formatText("WANTS TO PLAY %s CLASS", worldText);
        } else if (selectedTab == kTabCurrent) {
            subtitle = formatText("PLAYING %s CLASS", worldText);
        } else if (selectedTab == kTabPast) {
            // The result popup's rule, so a row never tells another outcome than its popup.
            std::string upperName = name;
            GameUtils::stringToUpper(upperName);
            // For a past game the subtitle follows the outcome worked out from scores and status.
            // Rejections name who refused, the other outcomes name the world.
            switch (VersusOutcome::outcomeOf(VersusOutcome::scoresOf(sides.me, sides.other, status))) {
                case VersusOutcome::Outcome::InviteRejected: subtitle = formatText("REJECTED BY %s", upperName); break;
                case VersusOutcome::Outcome::YouRejected: subtitle = "REJECTED BY ME"; break;
                case VersusOutcome::Outcome::Waiting: subtitle = formatText("WAITING FOR OPPONENT IN %s CLASS", worldText); break;
                case VersusOutcome::Outcome::Lost: subtitle = formatText("LOST IN %s CLASS", worldText); break;
                case VersusOutcome::Outcome::Won: subtitle = formatText("WON IN %s CLASS", worldText); break;
                case VersusOutcome::Outcome::Draw: subtitle = formatText("DRAW IN %s CLASS", worldText); break;
            }
        }
    }
    // The opponent's picture and flag.
    const std::string avatarUrl = hasKey(sides.other, "avatar") ? valueForKey(sides.other, "avatar").asString() : "";
    const std::string initials = hasKey(sides.other, "country")
                                     ? CountryHelper::getInstance()->getCountryInitials(valueForKey(sides.other, "country").asString())
                                     : "";
    // A recycled row is filled again; a new one is built once.
    TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    const bool recycled = cell != nullptr;
    if (!cell) {
        cell = newCell();
        if (Node* flag = cell->getChildByName("flagNode")) {
            Node* clip = flag->getChildByName("flagClipNode");
            ClippingNode* clipNode = dynamic_cast<ClippingNode*>(clip);
            if (clipNode) {
                if (Sprite* picture = Sprite::create(flagPicture(initials))) {
                    const Node* mask = clipNode->getStencil();
                    const Size maskSize = mask ? mask->getContentSize() : picture->getContentSize();
                    const Size flagSize = picture->getContentSize();
                    if (flagSize.width > 0.f && flagSize.height > 0.f) {
                        const float sx = maskSize.width / flagSize.width;
                        const float sy = maskSize.height / flagSize.height;
                        // The larger ratio makes the flag cover the whole mask. A 64 x 40 flag in
                        // a 50 x 50 mask gives 0.78 and 1.25; with 1.25 it becomes 80 x 50 and the
                        // mask cuts off the sides, whereas 0.78 would leave gaps above and below.
                        picture->setScale(sx > sy ? sx : sy);
                    }
                    picture->setName("flagSprite");
                    clipNode->addChild(picture);
                }
            }
        }
    } else if (Node* flag = cell->getChildByName("flagNode")) {
        if (Node* clip = flag->getChildByName("flagClipNode")) {
            if (Sprite* picture = dynamic_cast<Sprite*>(clip->getChildByName("flagSprite"))) {
                // A recycled row changes only the texture and keeps the scale worked out when it
                // was new, which relies on the flag pictures being of one size.
                if (Texture2D* texture = TextureCache::getInstance()->addImage(flagPicture(initials))) picture->setTexture(texture);
            }
        }
    }
    if (Label* nameLabel = dynamic_cast<Label*>(cell->getChildByName("nameLbl"))) nameLabel->setString(name);
    if (Label* stateLabel = dynamic_cast<Label*>(cell->getChildByName("worldLbl"))) {
        stateLabel->setString(subtitle);
        stateLabel->setVisible(!worldText.empty());
    }
    // Hides the whole flag, frame included, when the opponent's country is unknown; the
    // placeholder picture stays inside it for the next refill.
    if (Node* flag = cell->getChildByName("flagNode")) flag->setVisible(!initials.empty());
    if (Node* clip = cell->getChildByName("avatarClippingNode")) {
        if (UrlSprite* avatar = dynamic_cast<UrlSprite*>(clip->getChildByName("profUrlSprite"))) {
            // A new row's picture starts with an empty address, so nothing is set for an opponent
            // without an avatar. A recycled row is always set, with an empty address too, so that
            // the former opponent's picture does not stay.
            if (recycled || avatar->getUrl() != avatarUrl) avatar->setUrl(avatarUrl);
        }
    }
    // The row's buttons for its tab, then the name fitted before them.
    rebuildButtons(cell, idx, game, sides.me, sides.other);
    fitNameBeforeButtons(cell, 0.95f * visibleSize.width);
    return cell;
}

void StartScene::rebuildButtons(TableViewCell* cell, long idx, const ValueMap& game, const ValueMap& me, const ValueMap& other) {
    // The old menu is dropped as a whole because a recycled row may come from another tab, with
    // other buttons, and its tags belong to its former index.
    if (Menu* old = dynamic_cast<Menu*>(cell->getChildByName("btnMenu"))) {
        old->removeAllChildren();
        old->removeFromParent();
    }
    Menu* menu = Menu::create();
    menu->setName("btnMenu");
    // The menu stands at the row's right end and its items are anchored on their right side, so
    // they grow leftwards from there.
    menu->setPosition(Vec2(0.95f * visibleSize.width, 30.f));
    cell->addChild(menu);
    const int tag = static_cast<int>(idx) + 1;
    if (selectedTab == kTabInvites) {
        MenuItemSprite* play = GameUtils::createSmallDefaultButton("PLAY");
        MenuItemSprite* decline = GameUtils::createSmallDefaultButton("DECLINE");
        if (play) {
            play->setCallback([this](Ref* sender) { didClickPlay(sender); });
            play->setAnchorPoint(Vec2(1.f, 0.5f));
            play->setTag(tag);
            play->setName("playButton");
            // Leaves room for DECLINE at the right end. If both buttons are 60 wide, PLAY spans
            // -126 to -66 and DECLINE -60 to 0, a gap of 6.
            play->setPosition(Vec2(-1.1f * play->getContentSize().width, 0.f));
            menu->addChild(play);
        }
        if (decline) {
            decline->setCallback([this](Ref* sender) { didClickDecline(sender); });
            decline->setAnchorPoint(Vec2(1.f, 0.5f));
            decline->setTag(tag);
            decline->setName("declineButton");
            decline->setPosition(Vec2::ZERO);
            menu->addChild(decline);
        }
        return;
    }
    // Games on the current tab get an empty menu: there is nothing to tap in such a row.
    if (selectedTab != kTabPast) return;
    const VersusOutcome::Scores scores = VersusOutcome::scoresOf(me, other, valueForKey(game, "status").asString());
    // Only a won game shows chips. The scores come from the same rule as the subtitle, so a row
    // that says "WON" is also the one that gets the amount, worked out from the difference of the
    // scores.
    if (VersusOutcome::outcomeOf(scores) != VersusOutcome::Outcome::Won) return;
    const int chips = VersusOutcome::chipsFor(scores.mine - scores.other);
    Sprite* normal = Sprite::create("images/ui/ico_chips.png");
    Sprite* pressed = Sprite::create("images/ui/ico_chips.png");
    if (!normal || !pressed) return;
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed);
    item->setAnchorPoint(Vec2(1.f, 0.5f));
    item->setTag(tag);
    item->setName("chipsItem");
    menu->addChild(item);
    char text[64];
    std::snprintf(text, sizeof text, "YOU WON %i", chips);
    if (Label* label = makeLabel(text, 12.f, TextHAlignment::RIGHT, Vec2(1.f, 0.5f), Size(0.f, -0.5f))) {
        const Size itemSize = item->getContentSize();
        // The label is a child of the icon, so its position counts from the icon's lower left
        // corner. With an icon 30 wide at position 0 the text ends at -9, just left of the picture
        // and at half its height.
        label->setPosition(Vec2(item->getPositionX() - 0.3f * itemSize.width, 0.5f * itemSize.height));
        label->setName("chipsLbl");
        item->addChild(label);
    }
}

void StartScene::tableCellTouched(CustomTableView* /*table*/, TableViewCell* cell) {
    // Only past games have a result to show; taps on rows of the other tabs do nothing, their
    // actions being on the buttons.
    if (selectedTab != kTabPast || !cell) return;
    const long idx = static_cast<long>(cell->getIdx());
    // The row's index is checked against the list as it stands now, which may have changed since
    // the row was filled.
    if (idx < 0 || idx >= static_cast<long>(pastGames->size())) return;
    const ValueMap& game = (*pastGames)[static_cast<size_t>(idx)].asValueMap();
    const std::string status = valueForKey(game, "status").asString();
    const Sides sides = sidesOf(game);
    SoundManager::getInstance()->playButtonEffect();
    GameOverViewLayer* popup = GameOverViewLayer::create(sides.me, sides.other, status.c_str());
    if (!popup) return;
    // The screen is copied before the popup is added, so the popup does not appear in its own
    // backdrop. At -1 the copy lies behind the popup's other children; without a copy the popup
    // opens all the same.
    if (Sprite* blurred = MenuFrame::blurredCopy(this, renderTexture)) popup->addChild(blurred, -1);
    addChild(popup, INT_MAX);
    NativeManager::trackPageView("Home/GameDetail");
}
