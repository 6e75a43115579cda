#include "Scenes/Layers/ShopDetailLayer.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "NativeManager.h"
#include "SoundManager.h"
#include "engine/director/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "store/PurchasableVirtualItem.h"
#include "store/VirtualItem.h"

using namespace engine;

namespace {

const char* const kChipsItemId = "currency_chips";
const char* const kFramePicture = "images/ui/placeholder_shop.png";

// The anchor is the middle of the top edge, so a position names where the text starts and the next
// element goes below by subtracting a height. Returns null when the label cannot be made, and init
// then gives up.
Label* makeText(const std::string& text, float size, const Size& box = Size::ZERO) {
    Label* label =
        Label::createWithTTF(text, kFontText, size, box, TextHAlignment::CENTER, TextVAlignment::TOP);
    if (label) label->setAnchorPoint(Vec2(0.5f, 1.f));
    return label;
}

}  // namespace

const char* const ShopDetailLayer::kClipName = "avatarClippingNode";
const char* const ShopDetailLayer::kPictureName = "profUrlSprite";
const char* const ShopDetailLayer::kNameLabelName = "nameLbl";
const char* const ShopDetailLayer::kPriceLabelName = "priceLbl";
const char* const ShopDetailLayer::kChipsIconName = "chipsSprite";
const char* const ShopDetailLayer::kDescriptionLabelName = "descriptionLbl";
const char* const ShopDetailLayer::kCloseButtonName = "close";

ShopDetailLayer* ShopDetailLayer::create(store::VirtualItem* item) {
    if (!item) return nullptr;
    auto* layer = new ShopDetailLayer();
    if (layer->init(item)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// A dynamic_cast of null gives null, so a null item needs no test of its own. init takes any
// result from 0 up as a price, which means an item costing 0 shows "0" with the icon.
int ShopDetailLayer::chipsPriceOf(const store::VirtualItem* item) {
    const auto* purchasable = dynamic_cast<const store::PurchasableVirtualItem*>(item);
    if (!purchasable) return -1;
    return purchasable->getVirtualPrice(kChipsItemId);
}

bool ShopDetailLayer::init(store::VirtualItem* item) {
    // 1.
    if (!PopupLayer::init() || !item) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    // One page view, named after the item; the popup dims the screen under it.
    char page[512];
    // snprintf cuts a long item name so that the text and its closing zero fit the 512 bytes.
    std::snprintf(page, sizeof page, "Shop/Detail/%s", item->getName().c_str());
    NativeManager::trackPageView(page);
    setOpacity(170);

    // The frame.
    Sprite* stencil = Sprite::create(kFramePicture);
    ClippingNode* clip = ClippingNode::create(stencil);
    if (!clip) return false;
    clip->setInverted(false);
    // The item's picture is drawn only where the frame picture's alpha passes this threshold, so
    // the frame's transparent parts cut it to shape.
    clip->setAlphaThreshold(0.05f);
    clip->setPosition(Vec2(0.5f * W, 0.75f * H));
    clip->setName(kClipName);
    // Order 5 puts the picture above the texts and the button, which are added with the default
    // order.
    addChild(clip, 5);

    // The picture covers the frame.
    const std::string path = GameUtils::getImageNameForIAP(item->getItemId().c_str());
    Sprite* picture = path.empty() ? nullptr : Sprite::create(path);
    float pictureHeight = 0.f;
    float pictureScale = 1.f;
    if (picture) {
        const Size own = picture->getContentSize();
        // Without a frame picture the item's own size is used, which gives a scale of 1.
        const Size frame = stencil ? stencil->getContentSize() : own;
        if (own.width > 0.f && own.height > 0.f) {
            // The larger ratio makes the picture fill the frame in both directions. A 100 x 50
            // picture in a 200 x 200 frame has the ratios 2 and 4; 4 gives 400 x 200, and the clip
            // cuts off the extra width. The test above avoids dividing by a zero size.
            pictureScale = std::max(frame.width / own.width, frame.height / own.height);
        }
        picture->setScale(pictureScale);
        pictureHeight = own.height;
    } else {
        // A hidden, empty sprite stands in, so a lookup by kPictureName still finds a node.
        // pictureHeight stays 0.
        picture = Sprite::create();
        picture->setVisible(false);
    }
    picture->setName(kPictureName);
    clip->addChild(picture);
    // Half the scaled height reaches from the picture's centre to its lower edge, and the other
    // quarter is the gap. A height of 50 at scale 4 gives 150: 100 to the edge and 50 of space.
    // Without a picture this is 0, and the name starts at the clip's centre.
    const float pictureExtent = 0.75f * pictureHeight * pictureScale;

    // The item's name under its picture.
    Label* name = makeText(item->getName(), 22.f);
    if (!name) return false;
    name->setName(kNameLabelName);
    name->setPosition(Vec2(0.5f * W, clip->getPositionY() - pictureExtent));
    addChild(name);

    // Its price in chips (none for an item not sold for chips).
    const int price = chipsPriceOf(item);
    char priceText[32] = "";
    if (price >= 0) std::snprintf(priceText, sizeof priceText, "%i", price);
    // Made even when the text is empty, because the description below is placed from this label.
    Label* priceLabel = makeText(priceText, 16.f);
    if (!priceLabel) return false;
    priceLabel->setName(kPriceLabelName);
    priceLabel->setPosition(Vec2(0.5f * W, name->getPositionY() - name->getContentSize().height));
    addChild(priceLabel);

    // The chips icon right of the price; the pair stays centred.
    if (price >= 0) {
        if (Sprite* chips = Sprite::create("images/ui/ico_chips.png")) {
            const Size own = chips->getContentSize();
            // The price moves left before the icon is placed, since the icon's position is read
            // from the moved label. An icon 40 wide shifts it by 20.
            priceLabel->setPositionX(priceLabel->getPositionX() - 0.5f * own.width);
            chips->setAnchorPoint(Vec2(0.f, 0.5f));
            chips->setScale(0.7f);
            chips->setName(kChipsIconName);
            chips->setPosition(Vec2(priceLabel->getPositionX() + priceLabel->getContentSize().width,
                                    priceLabel->getPositionY() - 0.45f * own.height));
            addChild(chips);
        }
    }

    // Its description.
    const Size box(static_cast<float>(static_cast<int>(0.8f * W)), static_cast<float>(static_cast<int>(0.8f * H)));
    Label* description = makeText(item->getDescription(), 18.f, box);
    if (!description) return false;
    description->setName(kDescriptionLabelName);
    description->setPosition(Vec2(0.5f * W, priceLabel->getPositionY() - pictureExtent));
    addChild(description);

    // CLOSE in the middle of the description box's height.
    if (MenuItemSprite* close = GameUtils::createSmallDefaultButton("CLOSE")) {
        close->setName(kCloseButtonName);
        close->setCallback([this](Ref* sender) { didClickClose(sender); });
        if (Menu* menu = Menu::create(close, nullptr)) {
            menu->setAnchorPoint(Vec2(0.5f, 0.5f));
            // The description's position is its top edge, so half the box height is subtracted to
            // reach the middle. The box counts here, however short the text is.
            menu->setPosition(description->getPosition() - Vec2(0.f, 0.5f * box.height));
            addChild(menu);
        }
    }
    return true;
}

void ShopDetailLayer::didClickClose(Ref* /*sender*/) {
    SoundManager::getInstance()->playButtonEffect();
    // Kept alive until the menu callback that removes it has returned.
    retain();
    removeFromParent();
    autorelease();
}
