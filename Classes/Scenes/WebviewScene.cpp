/*
 * Builds a screen that shows one web page beneath a heading and leaves it again by popping the
 * scene. createScene wraps the layer that create makes, and create hands over a layer only once
 * init has succeeded. The back button and the back key both end in didClickBack, which relies on
 * the scene having been pushed over another one. Only a failing base layer stops the build; a
 * missing background, heading or web view is left out and the rest still appears.
 */
#include "Scenes/WebviewScene.h"

#include <string>

#include "Constants.h"
#include "Helpers/BackgroundLayer.h"
#include "NativeManager.h"
#include "Scenes/MenuFrame.h"
#include "SoundManager.h"
#include "engine/director/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/WebView.h"

using namespace engine;

const char* const WebviewScene::kWebViewName = "webView";
const char* const WebviewScene::kTitleName = "title";

Scene* WebviewScene::createScene(const char* url, const char* title) {
    Scene* scene = Scene::create();
    WebviewScene* layer = WebviewScene::create(url, title);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

WebviewScene* WebviewScene::create(const char* url, const char* title) {
    auto* layer = new WebviewScene();
    if (layer->init(url, title)) {
        layer->autorelease();
        return layer;
    }
    // A layer whose init failed was never autoreleased, so it is deleted here directly.
    delete layer;
    return nullptr;
}

bool WebviewScene::init(const char* url, const char* title) {
    if (!BaseSceneLayer::init()) return false;
    const std::string titleText = title ? title : "";
    NativeManager::trackPageView(("WebView/" + titleText).c_str());

    const Size size = Director::getInstance()->getWinSize();
    const float W = size.width;
    const float H = size.height;

    if (BackgroundLayer* background = BackgroundLayer::create("menu")) addChild(background, 0);

    MenuItem* back = MenuFrame::addBackButton(this, W, H, [this] { didClickBack(); });
    if (Label* heading = Label::createWithTTF(titleText, kFontTitle, 36.f, Size::ZERO, TextHAlignment::CENTER,
                                              TextVAlignment::CENTER)) {
        heading->setName(kTitleName);
        heading->enableShadow(Color4B(0, 0, 0, 40), Size(0.f, -1.f));
        heading->setPosition(Vec2(0.5f * W, 0.9f * H));
        // A long title is scaled down to stay clear of the back button on its left.
        if (back) {
            // The button's left edge is taken as 0.04 W and a gap of 0.02 W is kept. With W = 640
            // and a button 64 wide, backRight is 89.6 and room 435.2, so a heading 544 wide is
            // scaled to 0.8.
            const float backRight = 0.04f * W + back->getContentSize().width;
            const float room = 2.f * (0.5f * W - backRight - 0.02f * W);
            const float width = heading->getContentSize().width;
            if (room > 0.f && width > room) heading->setScale(room / width);
        }
        addChild(heading);
    }

    webView = ui::WebView::create();
    if (webView) {
        webView->setName(kWebViewName);
        // Anchored at its bottom centre, the page reaches from 0.05 H up to 0.8 H, below the
        // heading's centre at 0.9 H.
        webView->setAnchorPoint(Vec2(0.5f, 0.f));
        webView->setPosition(Vec2(0.5f * W, 0.05f * H));
        webView->setContentSize(Size(0.9f * W, 0.75f * H));
        webView->loadURL(url ? url : "");
        webView->setScalesPageToFit(true);
        addChild(webView);
    }

    MenuFrame::addBackKey(this, [this] { didClickBack(); }, true);
    return true;
}

void WebviewScene::didClickBack() {
    SoundManager::getInstance()->playButtonEffect();
    Director::getInstance()->popScene();
}

void WebviewScene::onExit() {
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    BaseSceneLayer::onExit();
}
