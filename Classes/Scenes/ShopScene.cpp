/*
 * Shows the store's catalogue as tabs over a list of rows and sells the goods that have a chip
 * price through the back-end client. The tabs set selectedCategory, and itemIdAt turns it and a
 * row index into the item id that drawing, touching and buying share. The table pulls its rows
 * through tableCellAtIndex, which finds the parts of a cell by child name, so those names must
 * match the ones newCell gives. A tap on BUY is checked first, then buyItem records pendingItemId
 * and sends the request, and didBuyProduct clears it when the answer comes. Rows read ownership
 * and balance only while being filled, so a change shows after reloadTable.
 */
#include "Scenes/ShopScene.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Constants.h"
#include "Helpers/BackgroundLayer.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "NativeManager.h"
#include "Scenes/Layers/HudLayer.h"
#include "Scenes/Layers/ShopDetailLayer.h"
#include "Scenes/MenuFrame.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"
#include "store/StoreInfo.h"
#include "store/StoreInventory.h"
#include "store/VirtualCategory.h"
#include "store/VirtualGood.h"
#include "store/VirtualItem.h"

using namespace engine;

namespace {

const Color4B kShadowColor(0, 0, 0, 40);
// Serves twice in a row: as the stencil that shapes the picture and as the first texture of the
// picture sprite.
const char* const kPlaceholder = "images/ui/placeholder_shop.png";
// The tallest a row's picture frame may be, in points (rows are 60 high).
const float kPictureHeight = 52.f;

// Returns null when the label cannot be made, so callers test the result before placing it. No
// fixed box is given (Size::ZERO), because the row layout later works with the label's own content
// size.
Label* makeLabel(const std::string& text, float size, TextHAlignment h, const Vec2& anchor) {
    Label* label = Label::createWithTTF(text, kFontText, size, Size::ZERO, h, TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->enableShadow(kShadowColor, Size(0.f, -1.f));
    return label;
}

// Scales `picture` so that it covers the clipping node's stencil.
void coverStencil(Sprite* picture, ClippingNode* clip) {
    if (!picture) return;
    // The picture is left unscaled when there is no stencil or when its own size is zero, which
    // also keeps the division below away from zero.
    const Node* stencil = clip ? clip->getStencil() : nullptr;
    const Size own = picture->getContentSize();
    if (!stencil || own.width <= 0.f || own.height <= 0.f) return;
    const Size frame = stencil->getContentSize();
    // The larger ratio wins, so both sides are covered and the excess is clipped. A 100 x 50
    // picture under a 50 x 50 stencil gives max(0.5, 1) = 1 and overhangs at the sides; the
    // smaller ratio would leave gaps above and below.
    picture->setScale(std::max(frame.width / own.width, frame.height / own.height));
}

}  // namespace

const char* const ShopScene::kNotEnoughChipsText = "You don't have enough chips.";
const char* const ShopScene::kSomethingWrongText = "Oops, something went wrong, please try again.";
const char* const ShopScene::kPurchaseKeptText =
    "Your purchase went through. Your chips will be brought up to date in a moment.";

Scene* ShopScene::createScene() {
    Scene* scene = Scene::create();
    ShopScene* layer = ShopScene::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

ShopScene* ShopScene::create() {
    auto* layer = new ShopScene();
    layer->init();
    layer->autorelease();
    return layer;
}

// Registers for purchase answers and banner events; the destructor undoes both, so the two lists
// must stay in step.
ShopScene::ShopScene() {
    ApiManager::getInstance()->addDelegate(this);
    AdsManager::getInstance()->addDelegate(this);
}

// Gives back the references init took: one on the render texture, which may be null, and one per
// entry in categories.
ShopScene::~ShopScene() {
    if (renderTexture) renderTexture->release();
    for (store::VirtualCategory* category : categories) category->release();
    ApiManager::getInstance()->removeDelegate(this);
    AdsManager::getInstance()->removeDelegate(this);
}

bool ShopScene::init() {
    // One page view.
    if (!BaseSceneLayer::init()) return false;
    NativeManager::trackPageView("Shop");
    visibleSize = Director::getInstance()->getVisibleSize();
    const float W = visibleSize.width;
    const float H = visibleSize.height;

    // The render target of the blurred picture under the item detail.
    const Size size = getContentSize();
    // RGBA4444 takes 16 bits a pixel, half of what RGBA8888 would need for a texture as large as
    // the layer.
    renderTexture = GameUtils::createSnapshot(size, Texture2D::PixelFormat::RGBA4444);
    // The texture is not added to the scene tree, so this reference is what keeps it alive between
    // touches until the destructor.
    if (renderTexture) renderTexture->retain();

    // The chip counter and the menu backdrop.
    if (Node* hud = HudLayer::create()) addChild(hud, HudLayer::kZOrder);
    if (BackgroundLayer* backdrop = BackgroundLayer::create("menu")) addChild(backdrop);

    // The title.
    if (Label* title = Label::createWithTTF("Shop", kFontTitle, 55.f, Size::ZERO, TextHAlignment::CENTER,
                                            TextVAlignment::CENTER)) {
        title->setAnchorPoint(Vec2(0.5f, 0.5f));
        title->enableShadow(kShadowColor, Size(0.f, -1.f));
        title->setPosition(Vec2(0.5f * W, 0.9f * H));
        addChild(title);
    }

    // Tabs from the last category to the first; the first made (leftmost) is selected.
    tabMenu = Menu::create();
    tabMenu->setPosition(Vec2(0.5f * W, 0.78f * H));
    for (store::VirtualCategory* category : store::StoreInfo::getInstance()->getCategories()) {
        if (!category) continue;
        // The list is read on every table reload, so the screen holds its own reference to each
        // category until it is destroyed.
        category->retain();
        categories.push_back(category);
    }
    // The index is a signed int because the loop ends by going below zero, which an unsigned one
    // cannot do. With three categories the tabs carry the tags 2, 1, 0 from left to right, and
    // selectedCategory starts as 2.
    for (int i = static_cast<int>(categories.size()) - 1; i >= 0; --i) {
        // Works on a copy, so the renaming and the upper case affect the tab's caption and node
        // name, not the category itself.
        std::string name = categories[static_cast<size_t>(i)]->getName();
        if (name == "in-app purchases") name = "special";
        GameUtils::stringToUpper(name);
        MenuItemSprite* tab = GameUtils::createTabButton(name.c_str());
        if (!tab) continue;
        tab->setScale(0.95f);
        // The tag is the index into categories, which didClickTab reads back. Null categories were
        // dropped before this loop, so it may differ from the position in the store's own list.
        tab->setTag(i);
        tab->setName("tab" + name);
        tab->setCallback([this](Ref* sender) { didClickTab(sender); });
        // Tested before the tab is added, so it holds for the first tab that could be made, even
        // if a button failed before it. A disabled tab is how the selected one is marked, and it
        // cannot be tapped again.
        if (tabMenu->getChildrenCount() == 0) {
            tab->setEnabled(false);
            selectedCategory = i;
        }
        tabMenu->addChild(tab);
    }
    // Many categories would run off the screen: the tabs then shrink to fit.
    float tabsWidth = 0.f;
    for (Node* tab : tabMenu->getChildren()) tabsWidth += tab->getContentSize().width * tab->getScaleX() + 5.f;
    float fit = 1.f;
    // On a width of 320 the limit is 307.2. Tabs that need 384 with their gaps get fit = 0.8, and
    // the gap of 5 becomes 4; shrinking the tabs alone would still leave the row too wide.
    if (tabsWidth > 0.96f * W) {
        fit = 0.96f * W / tabsWidth;
        for (Node* tab : tabMenu->getChildren()) tab->setScale(tab->getScaleX() * fit);
    }
    tabMenu->alignItemsHorizontallyWithPadding(5.f * fit);
    addChild(tabMenu);

    // The list of the catalogue's items, filled top down.
    tableView = CustomTableView::create(this, Size(W, 0.75f * H));
    if (tableView) {
        tableView->setDelegate(this);
        tableView->setVerticalFillOrder(CustomTableView::VerticalFillOrderTopDown);
        tableView->setPosition(Vec2::ZERO);
        tableView->setClippingToBounds(true);
        addChild(tableView);
        // Comes after the tabs, since the row count and item ids depend on selectedCategory, and
        // after the fill order is set.
        tableView->reloadData();
    }

    // The back button and the back key.
    MenuFrame::addBackButton(this, W, H, [this] { didClickBack(); });
    MenuFrame::addBackKey(this, [this] { didClickBack(); }, true);

    // The loading popup, hidden until a purchase is sent.
    loadingPopup = LoadingPopupLayer::create();
    if (loadingPopup) {
        loadingPopup->hide(false);
        // INT_MAX puts the popup above the other children, among them the list and the tabs.
        addChild(loadingPopup, INT_MAX);
    }

    // Room for the banner when one shows.
    if (AdsManager::getInstance()->showBannerAd()) updateViewWithBanner();
    return true;
}

void ShopScene::onExit() {
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    BaseSceneLayer::onExit();
}

// The one place where a row index becomes an item id. A bad category or row index, including a
// negative one, gives an empty string, which callers take as no item.
std::string ShopScene::itemIdAt(long idx) const {
    if (selectedCategory < 0 || static_cast<size_t>(selectedCategory) >= categories.size()) return "";
    const std::vector<std::string>& ids = categories[static_cast<size_t>(selectedCategory)]->getGoodItemIds();
    if (idx < 0 || static_cast<size_t>(idx) >= ids.size()) return "";
    return ids[static_cast<size_t>(idx)];
}

// --- Tabs and rows -------------------------------------------------------------------------

void ShopScene::didClickTab(Ref* sender) {
    auto* tapped = dynamic_cast<MenuItem*>(sender);
    if (!tapped) return;
    SoundManager::getInstance()->playButtonEffect();
    for (Node* child : tabMenu->getChildren()) {
        // Every tab is enabled first and the tapped one disabled afterwards, so the former
        // selection is freed without having to be remembered.
        if (auto* tab = dynamic_cast<MenuItem*>(child)) tab->setEnabled(true);
    }
    tapped->setEnabled(false);
    // Must be set before the reload, which asks for the row count and items of the category stored
    // here.
    selectedCategory = tapped->getTag();
    reloadTable();
}

void ShopScene::reloadTable() {
    if (tableView) tableView->reloadData();
}

Size ShopScene::tableCellSizeForIndex(CustomTableView* /*table*/, long /*idx*/) {
    return Size(visibleSize.width, kRowHeight);
}

// Uses the same bounds test as itemIdAt, so an invalid category, or a store without categories,
// gives an empty list.
long ShopScene::numberOfCellsInTableView(CustomTableView* /*table*/) {
    if (selectedCategory < 0 || static_cast<size_t>(selectedCategory) >= categories.size()) return 0;
    return static_cast<long>(categories[static_cast<size_t>(selectedCategory)]->getGoodItemIds().size());
}

// Builds the parts of a row without any item data. Whatever differs between items is set in
// tableCellAtIndex, because a cell is reused for other rows.
TableViewCell* ShopScene::newCell() {
    const float W = visibleSize.width;
    TableViewCell* cell = TableViewCell::create();
    if (Sprite* divider = Sprite::create("images/ui/img_divider_wide.png")) {
        divider->setPosition(Vec2(0.5f * W, kRowHeight));
        cell->addChild(divider);
    }
    // The stencil is a sprite whose transparent parts cut the picture; with the threshold below,
    // pixels of 0.05 alpha or less do not count as part of the shape.
    ClippingNode* clip = ClippingNode::create(Sprite::create(kPlaceholder));
    clip->setInverted(false);
    clip->setAlphaThreshold(0.05f);
    clip->setPosition(Vec2(0.1f * W, 30.f));
    clip->setName("avatarClippingNode");
    // The picture's frame stays inside its row.
    if (const Node* stencil = clip->getStencil()) {
        const float height = stencil->getContentSize().height;
        // Scaling the clipping node shrinks stencil and picture together: a frame 65 high gets 52
        // / 65 = 0.8. Smaller frames keep their size.
        if (height > kPictureHeight) clip->setScale(kPictureHeight / height);
    }
    cell->addChild(clip, 5);
    if (Sprite* badge = Sprite::create("images/ui/img_powerup_count.png")) {
        const Size own = badge->getContentSize();
        badge->setPosition(clip->getPosition() + Vec2(0.35f * own.width, 0.35f * own.height));
        badge->setName("countBgSprite");
        if (Label* count = makeLabel("", 8.f, TextHAlignment::CENTER, Vec2(0.5f, 0.5f))) {
            // Takes off the shadow that makeLabel put on, leaving the small number on the badge
            // plain.
            count->disableEffect();
            count->setPosition(Vec2(0.5f * own.width, 0.5f * own.height));
            count->setName("countLbl");
            badge->addChild(count);
        }
        cell->addChild(badge, 6);
    }
    if (Label* name = makeLabel("", 15.f, TextHAlignment::LEFT, Vec2(0.f, 0.5f))) {
        name->setPosition(Vec2(0.2f * W, 30.f));
        name->setName("nameLbl");
        cell->addChild(name);
    }
    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0.95f * W, 30.f));
    menu->setName("btnMenu");
    // Stays 0 when the button cannot be made, and the chips icon then moves right to the menu's
    // position.
    float buttonWidth = 0.f;
    if (MenuItemSprite* buy = GameUtils::createSmallDefaultButton("BUY")) {
        buy->setAnchorPoint(Vec2(1.f, 0.5f));
        buy->setPosition(Vec2::ZERO);
        buy->setName("buy");
        // The callback captures the screen and no item: a recycled row changes its item, so the
        // tag is looked up at the time of the tap.
        buy->setCallback([this](Ref* sender) { didClickBuy(sender); });
        buttonWidth = buy->getContentSize().width;
        menu->addChild(buy);
    }
    cell->addChild(menu);
    if (Sprite* chips = Sprite::create("images/ui/ico_chips.png")) {
        chips->setScale(0.7f);
        chips->setAnchorPoint(Vec2(1.f, 0.5f));
        chips->setPosition(Vec2(menu->getPositionX() - 1.1f * buttonWidth, 29.4f));
        chips->setName("chipsSprite");
        cell->addChild(chips);
    }
    if (Label* price = makeLabel("", 15.f, TextHAlignment::RIGHT, Vec2(1.f, 0.5f))) {
        // Gets no position here, since that depends on the widths of the button and icon and is
        // worked out when the row is filled.
        price->setName("priceLbl");
        cell->addChild(price);
    }
    return cell;
}

TableViewCell* ShopScene::tableCellAtIndex(CustomTableView* table, long idx) {
    // A recycled row is filled again; a new one is built once (below).
    TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    // What the row shows of its item.
    std::string name;
    std::string priceText;
    std::string picturePath;
    int count = 0;
    bool owned = false;
    const std::string itemId = itemIdAt(idx);
    // An unknown id leaves item null, and the row is then filled with blank texts, no badge and no
    // picture, which also wipes what a recycled cell showed before.
    store::VirtualItem* item = itemId.empty() ? nullptr : store::StoreInfo::getInstance()->getItemByItemId(itemId);
    if (item) {
        name = item->getName();
        picturePath = GameUtils::getImageNameForIAP(itemId.c_str());
        const int price = ShopDetailLayer::chipsPriceOf(item);
        // A negative price means the item is not sold for chips. Such a row keeps an empty price
        // text, which later hides the chips icon, and its BUY button stays enabled.
        if (price >= 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%i", price);
            priceText = text;
            store::StoreInventory* inventory = store::StoreInventory::getInstance();
            const auto* good = dynamic_cast<const store::VirtualGood*>(item);
            // A lifetime good has no count to show: when it can no longer be bought it counts as
            // owned and its button is disabled. Single-use goods show their balance instead.
            if (good && good->isLifetime()) {
                owned = !inventory->canBuy(itemId);
            } else if (item->getKind() == store::VirtualItem::Kind::SINGLE_USE_GOOD) {
                count = inventory->getItemBalance(itemId);
            }
        }
    }
    // A new row is built once; every use then updates its named children.
    if (!cell) cell = newCell();
    if (Sprite* badge = dynamic_cast<Sprite*>(cell->getChildByName("countBgSprite"))) {
        // Set on every fill, in both directions, or a recycled cell would keep the badge of its
        // former item.
        badge->setVisible(count > 0);
        if (auto* countLabel = dynamic_cast<Label*>(badge->getChildByName("countLbl"))) {
            char text[32];
            std::snprintf(text, sizeof text, "%i", count);
            countLabel->setString(text);
        }
    }
    auto* nameLabel = dynamic_cast<Label*>(cell->getChildByName("nameLbl"));
    if (nameLabel) nameLabel->setString(name);
    auto* clip = dynamic_cast<ClippingNode*>(cell->getChildByName("avatarClippingNode"));
    if (clip) {
        auto* picture = dynamic_cast<Sprite*>(clip->getChildByName("profUrlSprite"));
        // The picture sprite is added on the first fill and found by name afterwards, so reuse
        // does not stack sprites in the clipping node.
        if (!picture) {
            picture = Sprite::create(kPlaceholder);
            picture->setName("profUrlSprite");
            clip->addChild(picture);
        }
        if (picturePath.empty()) {
            picture->setVisible(false);
        } else {
            picture->setTexture(picturePath);
            picture->setVisible(true);
            // Has to follow setTexture, because the scale is worked out from the size of the new
            // image.
            coverStencil(picture, clip);
        }
    }
    float buttonWidth = 0.f;
    Node* menu = cell->getChildByName("btnMenu");
    if (menu) {
        if (auto* buy = dynamic_cast<MenuItem*>(menu->getChildByName("buy"))) {
            // Tags start at 1: row 0 gets tag 1, and didClickBuy subtracts 1 again.
            buy->setTag(static_cast<int>(idx) + 1);
            buy->setEnabled(!owned);
            buttonWidth = buy->getContentSize().width;
        }
    }
    // Only a good sold for chips shows the chips icon beside its price.
    Sprite* chips = dynamic_cast<Sprite*>(cell->getChildByName("chipsSprite"));
    if (chips) chips->setVisible(!priceText.empty());
    if (auto* price = dynamic_cast<Label*>(cell->getChildByName("priceLbl"))) {
        price->setString(priceText);
        const float menuX = menu ? menu->getPositionX() : 0.95f * visibleSize.width;
        const float chipsWidth = chips ? chips->getContentSize().width : 0.f;
        // Example with the menu at x = 304, a button 50 wide and an icon 20 wide: 304 - 55 - 18 =
        // 231 is the right edge of the price. The icon ends at 249 and is drawn at 0.7, 14 wide,
        // so 4 points remain between them.
        price->setPosition(Vec2(menuX - 1.1f * buttonWidth - 0.9f * chipsWidth, 30.f));
        // A long name shrinks so that it ends before the price.
        if (nameLabel) {
            // Needs both texts and the price position set first. With the price ending at 231 and
            // 40 wide, a gap of 10 and the name starting at 64, the room is 117.
            const float room = price->getPositionX() - price->getContentSize().width - 10.f - nameLabel->getPositionX();
            const float width = nameLabel->getContentSize().width;
            // A name 130 wide in a room of 117 is scaled to 0.9. In other cases the scale goes
            // back to 1, which a recycled cell needs after a long name; a room of zero or less is
            // ignored, as it would hide or mirror the text.
            nameLabel->setScale(width > room && room > 0.f ? room / width : 1.f);
        }
    }
    return cell;
}

// Opens the detail of the touched row over a blurred picture of the screen. Without a render
// texture the detail still opens, just without that backdrop.
void ShopScene::tableCellTouched(CustomTableView* /*table*/, TableViewCell* cell) {
    if (!cell) return;
    const std::string itemId = itemIdAt(static_cast<long>(cell->getIdx()));
    store::VirtualItem* item = itemId.empty() ? nullptr : store::StoreInfo::getInstance()->getItemByItemId(itemId);
    if (!item) return;
    SoundManager::getInstance()->playButtonEffect();
    Sprite* blur = nullptr;
    if (renderTexture) {
        renderTexture->beginWithClear(0.f, 0.f, 0.f, 0.f, 1.f);
        // Draws this layer and its children into the texture, starting from the parent's transform
        // as in a normal frame. The detail layer is added only later, so it is not in the picture.
        visit(Director::getInstance()->getRenderer(),
              getParent() ? getParent()->getNodeToWorldTransform() : AffineTransform::IDENTITY, 0);
        renderTexture->end();
        blur = GameUtils::blurSprite(renderTexture->getSprite(), 0.5f);
    }
    ShopDetailLayer* detail = ShopDetailLayer::create(item);
    if (!detail) return;
    if (blur) {
        blur->setScale(2.f);
        blur->setPosition(Vec2(0.5f * visibleSize.width, 0.5f * visibleSize.height));
        // Order -1 draws the blurred picture behind the detail's own content.
        detail->addChild(blur, -1);
    }
    addChild(detail, INT_MAX);
}

// --- Buying --------------------------------------------------------------------------------

void ShopScene::didClickBuy(Ref* sender) {
    // The row's item; the click.
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    SoundManager::getInstance()->playButtonEffect();
    // Turns the tag back into a row of the category now selected. A tag of 0 would give -1, which
    // itemIdAt answers with an empty id, ending the click.
    const std::string itemId = itemIdAt(tag - 1);
    if (itemId.empty()) return;
    store::VirtualItem* item = store::StoreInfo::getInstance()->getItemByItemId(itemId);
    if (!item) return;
    // Goods not sold for chips (a chips pack, a good without a price here) go to the store
    // alone: it sells nothing through the market in this build, and the player hears so.
    if (ShopDetailLayer::chipsPriceOf(item) < 0) {
        std::string error;
        if (!store::StoreInventory::getInstance()->buyItem(itemId, "", &error)) {
            log("[ShopScene] %s cannot be bought here: %s", itemId.c_str(), error.c_str());
            showErrorPopup();
        } else {
            // The store took the purchase at once, so there is no answer to wait for and the rows
            // are redrawn here.
            reloadTable();
        }
        return;
    }
    // A lifetime good whose purchase was answered after the row was drawn is not sold twice.
    if (!store::StoreInventory::getInstance()->canBuy(itemId)) {
        reloadTable();
        return;
    }
    // A price the chips do not cover is told, not bought.
    if (!store::StoreInventory::getInstance()->canAfford(itemId)) {
        showMessage(kNotEnoughChipsText);
        return;
    }
    buyItem(itemId.c_str());
}

// Sends one purchase at a time: while pendingItemId is set, further calls return without effect.
// The chip price is tested again here, so an item without one is not sent whichever caller asks.
void ShopScene::buyItem(const char* itemId) {
    if (!itemId || !pendingItemId.empty()) return;
    store::VirtualItem* item = store::StoreInfo::getInstance()->getItemByItemId(itemId);
    if (!item || ShopDetailLayer::chipsPriceOf(item) < 0) return;
    // Recorded before the request goes out, so that an answer is recognised however soon it comes;
    // didBuyProduct compares its id with this one.
    pendingItemId = itemId;
    if (loadingPopup) loadingPopup->show(true);
    ApiManager::getInstance()->buyProduct(itemId, GameUtils::getProductId(item->getBackendId().c_str()).c_str());
}

void ShopScene::didBuyProduct(const char* itemId, bool success) {
    // The client has given a good the back end sold before telling anyone, so an answer to a
    // purchase this screen did not wait for (one made by an earlier shop) only redraws the rows.
    if (pendingItemId.empty() || !itemId || pendingItemId != itemId) {
        if (success) reloadTable();
        return;
    }
    // Cleared before the outcome is looked at, so a failed purchase also lets the player buy
    // again.
    pendingItemId.clear();
    if (loadingPopup) loadingPopup->hide(true);
    if (!success) {
        showErrorPopup();
        return;
    }
    // The local chips fell short of the price: the good was given anyway and the chips follow
    // from the back end's profile that the client asks for now.
    if (!ApiManager::getInstance()->lastPurchaseChargedLocally()) showMessage(kPurchaseKeptText);
    // Redraws the rows so that a new balance or a lifetime good now owned shows up.
    reloadTable();
}

void ShopScene::showErrorPopup() { showMessage(kSomethingWrongText); }

void ShopScene::showMessage(const char* message) { ErrorPopupLayer::showMessage(this, errorPopup, message); }

// --- Banner and leaving --------------------------------------------------------------------

void ShopScene::updateViewWithBanner() {
    // The share of the height must be the same as in didHideBannerAd, so that the room given back
    // equals the room taken.
    MenuFrame::makeRoomForBanner(tableView, MenuFrame::kBannerShare * visibleSize.height);
}

void ShopScene::didReceiveBannerAd() { updateViewWithBanner(); }

void ShopScene::didHideBannerAd() {
    MenuFrame::giveBackBannerRoom(tableView, MenuFrame::kBannerShare * visibleSize.height);
}

// The table's delegate interface calls for the scroll and zoom methods; this screen has nothing to
// do in either.
void ShopScene::scrollViewDidScroll(CustomScrollView* /*view*/) {}

void ShopScene::scrollViewDidZoom(CustomScrollView* /*view*/) {}

void ShopScene::didClickBack() {
    SoundManager::getInstance()->playButtonEffect();
    Scene* home = StartScene::createScene();
    // The home scene is built before the shop is replaced, so if it cannot be made the player
    // simply stays here.
    if (!home) return;
    if (Scene* fade = TransitionFade::create(kTransitionDuration, home, kTransitionColor)) {
        Director::getInstance()->replaceScene(fade);
    }
}
