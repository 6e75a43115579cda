/*
 * Builds the common frame of a menu screen around one scrolling list and leaves the rows and the
 * banner layout to the subclass. The frame step has to run first, because it reads the visible
 * size from which the back button, the list and the row sizes are computed. A banner notice goes
 * straight to the subclass's layout step, and leaving the screen drops its event listeners.
 */
#include "Scenes/MenuListScene.h"

#include "Helpers/BackgroundLayer.h"
#include "Scenes/Layers/HudLayer.h"
#include "Scenes/MenuFrame.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TableViewCell.h"

using namespace engine;

// Registration starts before the list exists, so the layout step that a banner notice triggers
// must accept a null `list`.
MenuListScene::MenuListScene() { AdsManager::getInstance()->addDelegate(this); }

MenuListScene::~MenuListScene() { AdsManager::getInstance()->removeDelegate(this); }

void MenuListScene::addFrame(const char* title) {
    visibleSize = Director::getInstance()->getVisibleSize();
    if (HudLayer* hud = HudLayer::create()) addChild(hud, HudLayer::kZOrder);
    if (BackgroundLayer* background = BackgroundLayer::create("menu")) addChild(background);
    MenuFrame::addTitle(this, title, visibleSize.width, visibleSize.height);
}

void MenuListScene::addBackButton() {
    MenuFrame::addBackButton(this, visibleSize.width, visibleSize.height, [this] { didClickBack(); });
}

void MenuListScene::addBackKey() { MenuFrame::addBackKey(this, [this] { didClickBack(); }, true); }

bool MenuListScene::addList(float height, float bottom) {
    list = CustomTableView::create(this, Size(visibleSize.width, height));
    if (!list) return false;
    list->setDelegate(this);
    list->setVerticalFillOrder(CustomTableView::VerticalFillOrderTopDown);
    list->setPosition(Vec2(0.f, bottom));
    // Without clipping, rows scrolled past the list's edges would be drawn over the title and
    // whatever stands below the list.
    list->setClippingToBounds(true);
    addChild(list);
    return true;
}

void MenuListScene::addRowDivider(Node* cell, float width) {
    if (Sprite* divider = Sprite::create("images/ui/img_divider_wide.png")) {
        // Centred on the row's upper edge, so half of the picture's height reaches over the row
        // above.
        divider->setPosition(Vec2(0.5f * width, kRowHeight));
        cell->addChild(divider);
    }
}

void MenuListScene::onExit() {
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    BaseSceneLayer::onExit();
}

void MenuListScene::didReceiveBannerAd() { updateViewWithBanner(); }

void MenuListScene::didClickBack() { MenuFrame::backToHome(); }

void MenuListScene::scrollViewDidScroll(CustomScrollView* /*view*/) {}

void MenuListScene::scrollViewDidZoom(CustomScrollView* /*view*/) {}

void MenuListScene::tableCellTouched(CustomTableView* /*table*/, TableViewCell* /*cell*/) {}

Size MenuListScene::tableCellSizeForIndex(CustomTableView* /*table*/, long /*idx*/) {
    return Size(visibleSize.width, kRowHeight);
}
