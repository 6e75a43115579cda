#include "Scenes/Layers/SelectLevelLayer.h"

#include <climits>

#include "Constants.h"
#include "LevelFile.h"
#include "Helpers/GameUtils.h"
#include "Scenes/MenuFrame.h"
#include "Helpers/SwipeGestureRecognizer.h"
#include "NativeManager.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include "Scenes/Layers/HudLayer.h"

using namespace engine;

namespace {

const char* const kLevelFile = "LevelsConfig.json";
const char* const kBlurName = "blur";
const uint8_t kLayerOpacity = 178;
const int kHudZOrder = INT_MAX - 1000;
const Color4B kShadowColor(0, 0, 0, 40);
const Size kShadowOffset(0.f, -1.f);
const float kFadeInDuration = 0.3f;
// A level starts through black, unlike the menus' fades.
const Color3B kLevelFadeColor(0, 0, 0);

Label* shadowedLabel(const std::string& text, const char* font, float size) {
    Label* label =
        Label::createWithTTF(text, font, size, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (label) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->enableShadow(kShadowColor, kShadowOffset);
    }
    return label;
}

}  // namespace

const char* const SelectLevelLayer::kTitleName = "title";
const char* const SelectLevelLayer::kPlayButtonName = "play";
const char* const SelectLevelLayer::kBackButtonName = "back";
const char* const SelectLevelLayer::kLeftArrowName = "left";
const char* const SelectLevelLayer::kRightArrowName = "right";
const char* const SelectLevelLayer::kLevelMenuName = "levels";

SelectLevelLayer* SelectLevelLayer::create(const char* world) {
    auto* layer = new SelectLevelLayer();
    if (layer->init(world)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool SelectLevelLayer::init(const char* world) {
    if (!PopupLayer::init()) return false;
    NativeManager::trackPageView("SelectLevel");
    _world = world ? world : "";
    setOpacity(kLayerOpacity);
    _size = Director::getInstance()->getWinSize();
    _carousel.setWidth(_size.width);
    const float W = _size.width;
    const float H = _size.height;

    if (Node* hud = HudLayer::create()) addChild(hud, kHudZOrder);

    if (Label* header = shadowedLabel("PICK A LEVEL", kFontText, 24.f)) {
        header->setPosition(Vec2(0.5f * W, 0.95f * H));
        addChild(header);
    }
    _titleLabel = shadowedLabel("", kFontTitle, 55.f);
    if (_titleLabel) {
        _titleLabel->setName(kTitleName);
        _titleLabel->setPosition(Vec2(0.5f * W, 0.82f * H));
        addChild(_titleLabel);
    }

    _arrowsMenu = Carousel::createArrowsMenu(
        _size, kLeftArrowName, kRightArrowName, [this] { didClickLeft(); }, [this] { didClickRight(); });
    if (_arrowsMenu) addChild(_arrowsMenu);

    initLevelButtons();

    _playButton = GameUtils::createDefaultButton("PLAY");
    if (_playButton) {
        _playButton->setName(kPlayButtonName);
        _playButton->setCascadeOpacityEnabled(true);
        _playButton->setCallback([this](Ref*) { didClickPlay(); });
        if (Menu* menu = Menu::create(_playButton, nullptr)) {
            menu->setPosition(Vec2(0.5f * W, 0.1f * H));
            addChild(menu);
        }
        // A world without a listed level has nothing to start.
        if (_levels.empty()) _playButton->setVisible(false);
    }

    if (SwipeGestureRecognizer* swipes = Carousel::createSwipes([this](Ref* sender) { didSwipe(sender); })) {
        addChild(swipes);
    }

    MenuFrame::addBackButton(this, W, H, [this] { didClickBack(); });

    MenuFrame::addBackKey(this, [this] { didClickBack(); });
    return true;
}

void SelectLevelLayer::onExit() {
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    PopupLayer::onExit();
}

void SelectLevelLayer::initLevelButtons() {
    const std::string text = FileUtils::getInstance()->getStringFromFile(kLevelFile);
    _document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (!_document.HasParseError()) {
        // The world's levels as the level scene indexes them.
        for (const rapidjson::Value* level : worldLevels(_document, _world)) {
            LevelInfo info;
            auto levelName = level->FindMember("name");
            if (levelName != level->MemberEnd() && levelName->value.IsString()) info.name = levelName->value.GetString();
            auto path = level->FindMember("path");
            if (path != level->MemberEnd() && path->value.IsString()) info.path = path->value.GetString();
            if (!createLevelButton(info.path.c_str())) continue;
            _levels.push_back(info);
        }
    }

    Menu* menu = Menu::create();
    if (!menu) return;
    menu->setName(kLevelMenuName);
    menu->setPosition(Vec2(0.f, _arrowsMenu ? _arrowsMenu->getPosition().y : 0.55f * _size.height));
    addChild(menu);
    const int count = static_cast<int>(_carousel.getItems().size());
    _carousel.placeItems(menu, [this](Ref* sender) { didClickLevel(sender); });
    if (count < 2 && _arrowsMenu) _arrowsMenu->setVisible(false);
    if (!_levels.empty()) showTitle(_levels[0].name);
}

void SelectLevelLayer::showTitle(const std::string& name) {
    if (!_titleLabel) return;
    _titleLabel->setString(name);
    // A long level name shrinks to stay on the screen.
    GameUtils::scaleLabelToWidth(_titleLabel, kTitleWidthShare * _size.width);
}

MenuItemSprite* SelectLevelLayer::createLevelButton(const char* path) {
    std::string folder = _world;
    GameUtils::stringToLower(folder);
    Sprite* background = Sprite::create("images/worlds/" + folder + "/background/bg_thumb.png");
    if (!background) {
        // Still listed, so positions in the list keep matching the level file.
        log("SelectLevelLayer: no picture for the world \"%s\"", folder.c_str());
        background = Sprite::create();
        if (!background) return nullptr;
    }
    background->setCascadeOpacityEnabled(true);
    if (Sprite* thumb =
            Sprite::create("images/worlds/" + folder + "/tracks/" + (path ? path : "") + "/thumb.png")) {
        const Size size = background->getContentSize();
        thumb->setPosition(Vec2(0.5f * size.width, 0.5f * size.height));
        background->addChild(thumb);
    }
    MenuItemSprite* item = MenuItemSprite::create(background, nullptr, nullptr);
    if (!item) return nullptr;
    item->setCascadeOpacityEnabled(true);
    _carousel.addItem(item);
    return item;
}

int SelectLevelLayer::getNewIndex(int index, bool back) const { return _carousel.getNewIndex(index, back); }

void SelectLevelLayer::moveButtons(bool forward, bool animated) {
    Carousel::Turn turn;
    turn.updateControls = [this](int centre) { _carousel.getItems()[static_cast<size_t>(centre)]->setEnabled(true); };
    turn.fadeOutTexts = [this](float d) {
        if (_titleLabel) _titleLabel->runAction(FadeTo::create(d, 0));
        if (_playButton) _playButton->runAction(FadeTo::create(d, 0));
    };
    turn.arrived = [this] { didMoveButons(); };
    _carousel.move(forward, animated, turn);
}

void SelectLevelLayer::didMoveButons() {
    const int current = _carousel.getCurrentIndex();
    if (current >= 0 && static_cast<size_t>(current) < _levels.size() && _titleLabel) {
        showTitle(_levels[static_cast<size_t>(current)].name);
    }
    if (_titleLabel) _titleLabel->runAction(FadeTo::create(kFadeInDuration, 255));
    if (_playButton) _playButton->runAction(FadeTo::create(kFadeInDuration, 255));
    _carousel.setInputEnabled(true);
}

void SelectLevelLayer::didClickLeft() {
    if (_carousel.acceptsArrow()) moveButtons(false, true);
}

void SelectLevelLayer::didClickRight() {
    if (_carousel.acceptsArrow()) moveButtons(true, true);
}

void SelectLevelLayer::didSwipe(Ref* sender) {
    bool forward = false;
    if (_carousel.acceptsSwipe(sender, forward)) moveButtons(forward, true);
}

void SelectLevelLayer::didClickLevel(Ref* sender) {
    if (!dynamic_cast<Node*>(sender)) return;
    didClickPlay();
}

void SelectLevelLayer::didClickPlay() {
    SoundManager::getInstance()->playButtonEffect();
    const int current = _carousel.getCurrentIndex();
    if (current < 0 || static_cast<size_t>(current) >= _levels.size()) {
        log("SelectLevelLayer: no level to play in \"%s\"", _world.c_str());
        return;
    }
    Scene* level = GameScene::createScene(_world.c_str(), current);
    if (!level) {
        log("SelectLevelLayer: the level %i of \"%s\" cannot be built", current, _world.c_str());
        return;
    }
    if (Scene* fade = TransitionFade::create(kTransitionDuration, level, kLevelFadeColor)) {
        Director::getInstance()->replaceScene(fade);
    }
}

void SelectLevelLayer::didClickBack() {
    SoundManager::getInstance()->playButtonEffect();
    Node* parent = getParent();
    SelectWorldLayer* worlds = SelectWorldLayer::create();
    if (!parent || !worlds) return;
    // Keep this popup alive until the callback that removes it has returned.
    retain();
    parent->addChild(worlds, getLocalZOrder());
    if (auto* blur = dynamic_cast<Sprite*>(getChildByName(kBlurName))) {
        blur->retain();
        blur->removeFromParent();
        worlds->addChild(blur, -1);
        blur->release();
    }
    removeFromParent();
    autorelease();
}
