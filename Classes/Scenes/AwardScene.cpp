/*
 * Shows the awards screen as a scrolling table with one row per Achievement. init makes the
 * Achievement objects first, then the frame, the back controls and the list, and lastly gives up
 * some list height if a banner is showing. The table then calls back for the row count and for
 * each row's cell. A cell's child nodes are built once and named, so a recycled cell can be
 * refilled by looking them up.
 */
#include "Scenes/AwardScene.h"

#include <string>

#include "Achievement.h"
#include "Constants.h"
#include "NativeManager.h"
#include "Scenes/MenuFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"

using namespace engine;

namespace {

const Color4B kShadowColor(0, 0, 0, 40);

// The label starts empty, as the row code sets its text later. The result is null when the font
// label can't be made, so callers test it before use.
Label* makeLabel(float size, TextHAlignment h, const Vec2& anchor, float shadowY) {
    Label* label = Label::createWithTTF("", kFontText, size, Size::ZERO, h, TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->enableShadow(kShadowColor, Size(0.f, shadowY));
    return label;
}

}  // namespace

Scene* AwardScene::createScene() { return MenuFrame::sceneWith<AwardScene>(); }

AwardScene::~AwardScene() {
    // init made these with new and the scene owns them, including when init returned false
    // partway.
    for (Achievement* achievement : achievements) delete achievement;
    achievements.clear();
}

bool AwardScene::init() {
    if (!BaseSceneLayer::init()) return false;
    NativeManager::trackPageView("Awards");
    // This order is the row order, because a row's index is used directly as the index into
    // achievements.
    for (const char* id : {kAchievSuperStar, kAchievNoRetry, kAchievNoFallOff, kAchievNoCoinTouch, kAchievWorldNoCoinTouch}) {
        achievements.push_back(new Achievement(id));
    }
    addFrame("Awards");
    addBackButton();
    addBackKey();
    if (!addList(0.82f * visibleSize.height, 0.f)) return false;
    // This comes after addList because the banner adjustment works on the list.
    if (AdsManager::getInstance()->showBannerAd()) updateViewWithBanner();
    return true;
}

void AwardScene::updateViewWithBanner() {
    MenuFrame::makeRoomForBanner(list, MenuFrame::kBannerShare * visibleSize.height);
}

long AwardScene::numberOfCellsInTableView(CustomTableView* /*table*/) { return static_cast<long>(achievements.size()); }

TableViewCell* AwardScene::tableCellAtIndex(CustomTableView* table, long idx) {
    // The check precedes the cast to size_t, where a negative index would become a huge one.
    if (idx < 0 || idx >= static_cast<long>(achievements.size())) return TableViewCell::create();
    const Achievement* achievement = achievements[static_cast<size_t>(idx)];
    const std::string price = std::to_string(achievement->getChipsValue());
    const std::string icon = achievement->getIconFileName();
    const uint8_t opacity = achievement->isAchieved() ? 255 : kUnachievedOpacity;

    TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    if (!cell) {
        cell = TableViewCell::create();
        const float L = table ? table->getViewSize().width : visibleSize.width;
        addRowDivider(cell, L);
        float chipsWidth = 0.f;
        if (Sprite* chips = Sprite::create("images/ui/ico_chips.png")) {
            chips->setAnchorPoint(Vec2(0.f, 0.5f));
            chips->setPosition(Vec2(0.93f * L, 29.4f));
            chips->setScale(0.7f);
            // The content size ignores the 0.7 scale. With L = 320 and a 40-wide image, the chips
            // start at 297.6 and the price ends at 291.6.
            chipsWidth = chips->getContentSize().width;
            cell->addChild(chips);
        }
        if (Label* priceLabel = makeLabel(18.f, TextHAlignment::RIGHT, Vec2(1.f, 0.5f), -1.f)) {
            priceLabel->setPosition(Vec2(0.93f * L - 0.15f * chipsWidth, 30.f));
            priceLabel->setName("priceLbl");
            cell->addChild(priceLabel);
        }
        Sprite* iconSprite = Sprite::create(icon);
        const float iconX = 0.05f * L;
        // Without an icon the width is 0 and the texts start at iconX. With L = 320 and a 40-wide
        // icon they start at 16 + 48 = 64.
        const float iconWidth = iconSprite ? iconSprite->getContentSize().width : 0.f;
        if (iconSprite) {
            iconSprite->setAnchorPoint(Vec2(0.f, 0.5f));
            iconSprite->setPosition(Vec2(iconX, 30.f));
            iconSprite->setName("iconSprite");
            cell->addChild(iconSprite);
        }
        if (Label* name = makeLabel(15.f, TextHAlignment::LEFT, Vec2(0.f, 0.5f), -1.f)) {
            name->setPosition(Vec2(iconX + 1.2f * iconWidth, 42.f));
            name->setName("nameLbl");
            cell->addChild(name);
        }
        if (Label* info = makeLabel(11.f, TextHAlignment::LEFT, Vec2(0.f, 0.5f), -0.75f)) {
            info->setPosition(Vec2(iconX + 1.2f * iconWidth, 22.8f));
            info->setName("infoLbl");
            cell->addChild(info);
        }
    } else if (Sprite* iconSprite = dynamic_cast<Sprite*>(cell->getChildByName("iconSprite"))) {
        if (Texture2D* texture = TextureCache::getInstance()->addImage(icon)) iconSprite->setTexture(texture);
    }
    // New and recycled cells both pass here, and a child that was never made is skipped.
    if (Label* label = dynamic_cast<Label*>(cell->getChildByName("priceLbl"))) label->setString(price);
    if (Label* label = dynamic_cast<Label*>(cell->getChildByName("nameLbl"))) label->setString(achievement->getName());
    if (Label* label = dynamic_cast<Label*>(cell->getChildByName("infoLbl"))) label->setString(achievement->getInfo());
    // Full opacity is set explicitly too, since a recycled cell may last have shown an unachieved
    // award.
    if (Sprite* iconSprite = dynamic_cast<Sprite*>(cell->getChildByName("iconSprite"))) iconSprite->setOpacity(opacity);
    return cell;
}
