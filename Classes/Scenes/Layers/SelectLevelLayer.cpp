/*
 * Builds a popup that lists one world's levels as a carousel of picture buttons and starts the
 * centred one. Setup reads the level file into two parallel lists, the carousel's buttons and
 * _levels, so the carousel's current index also selects the title and the level to play. A turn
 * fades the title and Play button out, and its arrival callback swaps the name, fades both back in
 * and accepts input again. Playing replaces the whole scene, while going back hands over to a
 * world popup.
 */
#include "Scenes/Layers/SelectLevelLayer.h"


#include "Constants.h"
#include "LevelFile.h"
#include "Helpers/GameUtils.h"
#include "Scenes/GameScene.h"
#include "Scenes/Layers/SelectWorldLayer.h"
#include "SoundManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const char* const kLevelFile = "LevelsConfig.json";
const uint8_t kLayerOpacity = 178;
const float kFadeInDuration = 0.3f;
// A level starts through black, unlike the menus' fades.
const Color3B kLevelFadeColor(0, 0, 0);

}  // namespace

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
    // A null world becomes an empty name, since a std::string must not be built from a null
    // pointer.
    _world = world ? world : "";
    initFrame("SelectLevel", kLayerOpacity, "PICK A LEVEL");
    const float W = _size.width;
    const float H = _size.height;

    // The arrows come before the level buttons because initLevelButtons hides them when there is
    // nothing to turn to.
    addArrows();

    initLevelButtons();

    // Comes after initLevelButtons, as the visibility check below needs _levels already filled.
    createPlayButton();
    if (_playButton) {
        if (Menu* menu = Menu::create(_playButton, nullptr)) {
            menu->setPosition(Vec2(0.5f * W, 0.1f * H));
            addChild(menu);
        }
        // A world without a listed level has nothing to start.
        if (_levels.empty()) _playButton->setVisible(false);
    }

    addBackControls(false);
    return true;
}

// An unreadable or malformed file is not fatal: the parse fails, _levels stays empty, and init
// still succeeds with Play hidden.
void SelectLevelLayer::initLevelButtons() {
    const std::string text = FileUtils::getInstance()->getStringFromFile(kLevelFile);
    // The iterative flag makes RapidJSON parse without recursion, so deep nesting does not use up
    // the call stack.
    _document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (!_document.HasParseError()) {
        // The world's levels as the level scene indexes them.
        for (const rapidjson::Value* level : worldLevels(_document, _world)) {
            // A missing or non-string name or path leaves that field empty instead of dropping the
            // level.
            LevelInfo info;
            auto levelName = level->FindMember("name");
            if (levelName != level->MemberEnd() && levelName->value.IsString()) info.name = levelName->value.GetString();
            auto path = level->FindMember("path");
            if (path != level->MemberEnd() && path->value.IsString()) info.path = path->value.GetString();
            // A level without a button is left out of _levels too; otherwise every later title
            // would be one place off its picture.
            if (!createLevelButton(info.path.c_str())) continue;
            _levels.push_back(info);
        }
    }

    const int count = static_cast<int>(_carousel.getItems().size());
    if (!placeButtons(kLevelMenuName, [this](Ref* sender) { didClickLevel(sender); })) return;
    if (count < 2 && _arrowsMenu) _arrowsMenu->setVisible(false);
    if (!_levels.empty()) showTitle(_levels[0].name);
}

// Lower-cases a copy of the world name for the folder only: world "City" with path "a1" gives
// "images/worlds/city/tracks/a1/thumb.png". _world keeps its case for the level lookup.
MenuItemSprite* SelectLevelLayer::createLevelButton(const char* path) {
    std::string folder = _world;
    GameUtils::stringToLower(folder);
    MenuItemSprite* item = createPictureButton(
        "SelectLevelLayer", folder, "images/worlds/" + folder + "/tracks/" + (path ? path : "") + "/thumb.png");
    if (!item) return nullptr;
    _carousel.addItem(item);
    return item;
}

void SelectLevelLayer::moveButtons(bool forward, bool animated) {
    Carousel::Turn turn;
    turn.updateControls = [this](int centre) { _carousel.getItems()[static_cast<size_t>(centre)]->setEnabled(true); };
    turn.fadeOutTexts = [this](float d) {
        if (_titleLabel) _titleLabel->runAction(FadeTo::create(d, 0));
        if (_playButton) _playButton->runAction(FadeTo::create(d, 0));
    };
    // Input is switched back on in didMoveButons, so this callback must stay connected or the
    // carousel could remain locked after a turn.
    turn.arrived = [this] { didMoveButons(); };
    _carousel.move(forward, animated, turn);
}

// The name is replaced before the fade-in starts, so the new title is the one that appears. Fades
// and input are restored even when the index matches no level.
void SelectLevelLayer::didMoveButons() {
    const int current = _carousel.getCurrentIndex();
    if (current >= 0 && static_cast<size_t>(current) < _levels.size() && _titleLabel) {
        showTitle(_levels[static_cast<size_t>(current)].name);
    }
    if (_titleLabel) _titleLabel->runAction(FadeTo::create(kFadeInDuration, 255));
    if (_playButton) _playButton->runAction(FadeTo::create(kFadeInDuration, 255));
    _carousel.setInputEnabled(true);
}

// The sender is only checked to be a node; the level played comes from the carousel's current
// index, not from the button tapped.
void SelectLevelLayer::didClickLevel(Ref* sender) {
    if (!dynamic_cast<Node*>(sender)) return;
    didClickPlay();
}

void SelectLevelLayer::didClickPlay() {
    SoundManager::getInstance()->playButtonEffect();
    const int current = _carousel.getCurrentIndex();
    // With three levels only 0 to 2 pass; with none, even 0 is refused. The sign is tested first
    // because a negative index would become huge as size_t.
    if (current < 0 || static_cast<size_t>(current) >= _levels.size()) {
        log("SelectLevelLayer: no level to play in \"%s\"", _world.c_str());
        return;
    }
    Scene* level = GameScene::createScene(_world.c_str(), current);
    // The level is built before any transition, so a failure leaves this popup on screen.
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
    handOverTo(SelectWorldLayer::create());
}
