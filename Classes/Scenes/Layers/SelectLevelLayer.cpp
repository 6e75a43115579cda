#include "Scenes/Layers/SelectLevelLayer.h"

#include <climits>

#include "Constants.h"
#include "Helpers/GameUtils.h"
#include "Helpers/Swipe.h"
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

// The chip counter is built alongside these screens; without it they show no chips.
#if __has_include("Scenes/Layers/HudLayer.h")
#include "Scenes/Layers/HudLayer.h"
#define PENNIVO_HAS_HUD_LAYER 1
#endif

using namespace engine;

namespace {

const char* const kLevelFile = "LevelsConfig.json";
const char* const kBlurName = "blur";
const uint8_t kLayerOpacity = 178;
const int kHudZOrder = INT_MAX - 1000;
const Color4B kShadowColor(0, 0, 0, 40);
const Size kShadowOffset(0.f, -1.f);
const float kTurnDuration = 0.2f;
const float kFadeInDuration = 0.3f;
const uint8_t kSideOpacity = 100;
const float kSideScale = 0.6f;
const int kCentreZOrder = 15;
const int kSideZOrder = 5;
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

// The arrow picture inside a touch area five times its size.
MenuItemSprite* createArrow(float xScale) {
    Sprite* picture = Sprite::create("images/ui/ico_arrow.png");
    if (!picture) return nullptr;
    Node* area = Node::create();
    const Size size = picture->getContentSize();
    area->setContentSize(Size(size.width * 5.f, size.height * 5.f));
    picture->setPosition(Vec2(2.5f * size.width, 2.5f * size.height));
    picture->setScaleX(xScale);
    area->setCascadeOpacityEnabled(true);
    area->addChild(picture);
    return MenuItemSprite::create(area, nullptr, nullptr);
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

SelectLevelLayer::~SelectLevelLayer() {
    for (MenuItemSprite* button : _levelButtons) button->release();
}

bool SelectLevelLayer::init(const char* world) {
    if (!PopupLayer::init()) return false;
    NativeManager::trackPageView("SelectLevel");
    _world = world ? world : "";
    setOpacity(kLayerOpacity);
    _size = Director::getInstance()->getWinSize();
    const float W = _size.width;
    const float H = _size.height;

#ifdef PENNIVO_HAS_HUD_LAYER
    if (Node* hud = HudLayer::create()) addChild(hud, kHudZOrder);
#endif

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

    _arrowsMenu = Menu::create();
    if (_arrowsMenu) {
        if (MenuItemSprite* left = createArrow(-1.f)) {
            left->setName(kLeftArrowName);
            left->setPosition(Vec2(-0.4f * W, 0.f));
            left->setCallback([this](Ref*) { didClickLeft(); });
            _arrowsMenu->addChild(left);
        }
        if (MenuItemSprite* right = createArrow(1.f)) {
            right->setName(kRightArrowName);
            right->setPosition(Vec2(0.4f * W, 0.f));
            right->setCallback([this](Ref*) { didClickRight(); });
            _arrowsMenu->addChild(right);
        }
        _arrowsMenu->setPosition(Vec2(0.5f * W, 0.55f * H));
        _arrowsMenu->setCascadeOpacityEnabled(true);
        _arrowsMenu->setOpacity(kSideOpacity);
        addChild(_arrowsMenu);
    }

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

    if (SwipeGestureRecognizer* swipes = SwipeGestureRecognizer::create()) {
        swipes->setDirection(SwipeGestureRecognizerDirectionRight | SwipeGestureRecognizerDirectionLeft);
        swipes->setCallback([this](Ref* sender) { didSwipe(sender); });
        addChild(swipes);
    }

    if (MenuItemSprite* back = GameUtils::createRoundButton("images/ui/btn_back.png", false, false)) {
        back->setName(kBackButtonName);
        back->setAnchorPoint(Vec2(0.f, 1.f));
        back->setCallback([this](Ref*) { didClickBack(); });
        if (Menu* menu = Menu::create(back, nullptr)) {
            menu->setPosition(Vec2(0.04f * W, 0.97f * H));
            addChild(menu);
        }
    }

    if (auto* keys = EventListenerKeyboard::create()) {
        keys->onKeyReleased = [this](EventKeyboard::KeyCode code, Event* event) {
            if (event) event->stopPropagation();
            if (code == EventKeyboard::KeyCode::KEY_BACK) didClickBack();
        };
        if (_eventDispatcher) _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    }
    return true;
}

void SelectLevelLayer::onExit() {
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    PopupLayer::onExit();
}

void SelectLevelLayer::initLevelButtons() {
    const std::string text = FileUtils::getInstance()->getStringFromFile(kLevelFile);
    _document.Parse(text.c_str(), text.size());
    if (!_document.HasParseError() && _document.IsObject()) {
        auto worlds = _document.FindMember("worlds");
        if (worlds != _document.MemberEnd() && worlds->value.IsArray()) {
            for (const auto& world : worlds->value.GetArray()) {
                if (!world.IsObject()) continue;
                auto name = world.FindMember("name");
                if (name == world.MemberEnd() || !name->value.IsString() || _world != name->value.GetString())
                    continue;
                auto levels = world.FindMember("levels");
                if (levels == world.MemberEnd() || !levels->value.IsArray()) continue;
                for (const auto& level : levels->value.GetArray()) {
                    if (!level.IsObject()) continue;
                    LevelInfo info;
                    auto levelName = level.FindMember("name");
                    if (levelName != level.MemberEnd() && levelName->value.IsString())
                        info.name = levelName->value.GetString();
                    auto path = level.FindMember("path");
                    if (path != level.MemberEnd() && path->value.IsString())
                        info.path = path->value.GetString();
                    if (!createLevelButton(info.path.c_str())) continue;
                    _levels.push_back(info);
                }
            }
        }
    }

    Menu* menu = Menu::create();
    if (!menu) return;
    menu->setName(kLevelMenuName);
    menu->setPosition(Vec2(0.f, _arrowsMenu ? _arrowsMenu->getPosition().y : 0.55f * _size.height));
    addChild(menu);
    const int count = static_cast<int>(_levelButtons.size());
    for (int j = 0; j < count; ++j) {
        MenuItemSprite* button = _levelButtons[j];
        button->setCallback([this](Ref* sender) { didClickLevel(sender); });
        menu->addChild(button);
        float x = 0.5f * _size.width;
        float scale = kSideScale;
        uint8_t opacity = 0;
        int z = kSideZOrder;
        if (j == 0) {
            // The first level is centred, also when it is the only one.
            scale = 1.f;
            opacity = 255;
            z = kCentreZOrder;
            _currentIndex = 0;
        } else if (j == count - 1) {
            x = 0.3f * _size.width;
            opacity = kSideOpacity;
        } else if (j == 1) {
            x = 0.7f * _size.width;
            opacity = kSideOpacity;
        }
        button->setPosition(Vec2(x, 0.f));
        button->setScale(scale);
        button->setOpacity(opacity);
        button->setLocalZOrder(z);
        button->setEnabled(j == 0);
    }
    if (count < 2 && _arrowsMenu) _arrowsMenu->setVisible(false);
    if (!_levels.empty() && _titleLabel) _titleLabel->setString(_levels[0].name);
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
    item->retain();
    _levelButtons.push_back(item);
    return item;
}

int SelectLevelLayer::getNewIndex(int index, bool back) const {
    const int count = static_cast<int>(_levelButtons.size());
    if (back) return index - 1 < 0 ? count - 1 : index - 1;
    return index + 1 > count - 1 ? 0 : index + 1;
}

void SelectLevelLayer::moveButtons(bool forward, bool animated) {
    if (_levelButtons.size() < 2) return;
    if (animated) _inputEnabled = false;
    const int leaving = getNewIndex(_currentIndex, forward);
    const int centre = getNewIndex(_currentIndex, !forward);
    const int left = getNewIndex(centre, true);
    const int right = getNewIndex(centre, false);
    _currentIndex = centre;
    const bool hasLeaving = leaving != centre && leaving != left && leaving != right;
    const float d = animated ? kTurnDuration : 0.f;
    MenuItemSprite* centreButton = _levelButtons[centre];

    centreButton->setEnabled(true);
    _levelButtons[left]->setEnabled(false);
    _levelButtons[right]->setEnabled(false);
    if (_titleLabel) _titleLabel->runAction(FadeTo::create(d, 0));
    if (_playButton) _playButton->runAction(FadeTo::create(d, 0));

    const float y = centreButton->getPosition().y;
    centreButton->stopAllActions();
    centreButton->setLocalZOrder(kCentreZOrder);
    centreButton->runAction(Sequence::create(MoveTo::create(d, Vec2(0.5f * _size.width, y)),
                                             CallFunc::create([this] { didMoveButons(); }), nullptr));
    centreButton->runAction(FadeTo::create(d, 255));
    centreButton->runAction(ScaleTo::create(d, 1.f));

    auto toSide = [&](MenuItemSprite* button, float x, uint8_t opacity) {
        button->stopAllActions();
        button->setLocalZOrder(kSideZOrder);
        button->runAction(MoveTo::create(d, Vec2(x, button->getPosition().y)));
        button->runAction(FadeTo::create(d, opacity));
        button->runAction(ScaleTo::create(d, kSideScale));
    };
    toSide(_levelButtons[left], 0.3f * _size.width, kSideOpacity);
    toSide(_levelButtons[right], 0.7f * _size.width, kSideOpacity);
    if (hasLeaving) {
        toSide(_levelButtons[leaving], 0.5f * _size.width, 0);
        _levelButtons[leaving]->setEnabled(false);
    }
}

void SelectLevelLayer::didMoveButons() {
    if (_currentIndex >= 0 && static_cast<size_t>(_currentIndex) < _levels.size() && _titleLabel) {
        _titleLabel->setString(_levels[static_cast<size_t>(_currentIndex)].name);
    }
    if (_titleLabel) _titleLabel->runAction(FadeTo::create(kFadeInDuration, 255));
    if (_playButton) _playButton->runAction(FadeTo::create(kFadeInDuration, 255));
    _inputEnabled = true;
}

void SelectLevelLayer::didClickLeft() {
    if (!_inputEnabled) return;
    SoundManager::getInstance()->playButtonEffect();
    moveButtons(false, true);
}

void SelectLevelLayer::didClickRight() {
    if (!_inputEnabled) return;
    SoundManager::getInstance()->playButtonEffect();
    moveButtons(true, true);
}

void SelectLevelLayer::didSwipe(Ref* sender) {
    auto* swipe = dynamic_cast<Swipe*>(sender);
    if (!swipe || !_inputEnabled) return;
    if (swipe->getDirection() == SwipeGestureRecognizerDirectionLeft) {
        moveButtons(true, true);
    } else if (swipe->getDirection() == SwipeGestureRecognizerDirectionRight) {
        moveButtons(false, true);
    }
}

void SelectLevelLayer::didClickLevel(Ref* sender) {
    if (!dynamic_cast<Node*>(sender)) return;
    didClickPlay();
}

void SelectLevelLayer::didClickPlay() {
    SoundManager::getInstance()->playButtonEffect();
    if (_currentIndex < 0 || static_cast<size_t>(_currentIndex) >= _levels.size()) {
        log("SelectLevelLayer: no level to play in \"%s\"", _world.c_str());
        return;
    }
    Scene* level = GameScene::createScene(_world.c_str(), _currentIndex);
    if (!level) {
        log("SelectLevelLayer: the level %i of \"%s\" cannot be built", _currentIndex, _world.c_str());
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
