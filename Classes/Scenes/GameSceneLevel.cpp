// GameScene: reading the level file and placing the track, the goal button, the items and the
// coins of one level.
#include <algorithm>
#include <cmath>

#include "Constants.h"
#include "LevelFile.h"
#include "Items/Clay.h"
#include "Items/Coin.h"
#include "Items/Eraser.h"
#include "Items/Gum.h"
#include "Items/Hole.h"
#include "Items/Magnet.h"
#include "Items/Paint.h"
#include "Items/Petridish.h"
#include "Items/Puddle.h"
#include "Items/Star.h"
#include "Items/Static.h"
#include "Items/Tape.h"
#include "Items/Track.h"
#include "Scenes/GameScene.h"
#include "engine/base/Log.h"
#include "engine/director/MessageBox.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kButtonMask = "images/items/button/img_button_mask.png";
constexpr int kTrackZOrder = 4;
constexpr int kHoleZOrder = 5;
constexpr float kHoleAlphaThreshold = 0.09f;
constexpr int kStarPoints = 500;
/// The shot coin must pass between the other two.
constexpr size_t kCoinsPerLevel = 3;
/// Positions are fractions of the track (0 to 1 spans its picture) and the depth offset a
/// fraction of the item's height; beyond this many track sizes a number is a broken file, and
/// the depth ordering could not even turn such a y into an int.
constexpr double kMaxFraction = 10.0;

/// The member `key` of an object, or null when absent (or when `object` is no object).
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    // FindMember may only be called on an object; RapidJSON asserts otherwise, so the type is
    // tested first.
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

/// The text member `key`, or null.
const char* textOf(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = member(object, key);
    // The text belongs to the JSON document, so the pointer is good only as long as the document
    // keeps this value.
    return value && value->IsString() ? value->GetString() : nullptr;
}

/// An item's kind and variant; false (with a log line) when either is missing.
bool nameAndNumber(const rapidjson::Value& item, std::string& name, int& number) {
    const char* text = textOf(item, "name");
    const rapidjson::Value* variant = member(item, "number");
    // IsInt() also turns down a number written as 2.0. On failure `name` and `number` keep what
    // the caller put in.
    if (!text || !variant || !variant->IsInt()) {
        log("GameScene: level item without a name or number skipped");
        return false;
    }
    name = text;
    number = variant->GetInt();
    return true;
}

bool isSaneFraction(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxFraction; }

/// True when the entry's "positionX" and "positionY" (where they are numbers) are sane
/// fractions of the track; otherwise logs why the entry (`what`) is not placed.
bool hasSanePosition(const rapidjson::Value& entry, const std::string& what) {
    for (const char* key : {"positionX", "positionY"}) {
        const rapidjson::Value* value = member(entry, key);
        if (value && value->IsNumber() && !isSaneFraction(value->GetDouble())) {
            log("GameScene: %s with %s %g is not placed (positions lie within %g track sizes)", what.c_str(), key,
                value->GetDouble(), kMaxFraction);
            return false;
        }
    }
    return true;
}

/// "zOrderOffset" counts only when written as a floating-point number (1.0, not 1), and only
/// when it is a sane fraction of the item's height.
void applyZOrderOffset(PhysicsBodySprite* item, const rapidjson::Value& entry) {
    const rapidjson::Value* offset = member(entry, "zOrderOffset");
    if (!offset || !offset->IsDouble()) return;
    if (!isSaneFraction(offset->GetDouble())) {
        log("GameScene: depth offset %g ignored (offsets lie within %g heights)", offset->GetDouble(), kMaxFraction);
        return;
    }
    item->setZOrderYOffset(static_cast<float>(offset->GetDouble()));
}

// Keeps the ids unique and in the order of their first appearance: two sticky items and one magnet
// give two entries. The search compares text, not pointers, since the list holds strings.
void addPowerUp(std::vector<std::string>& powerUps, const char* id) {
    if (std::find(powerUps.begin(), powerUps.end(), id) == powerUps.end()) powerUps.emplace_back(id);
}

}  // namespace

void GameScene::loadLevel(std::vector<std::string>& powerUps) {
    // The level file, read once per scene.
    if (!readLevelFile(levelDocument)) {
        log("GameScene: \"%s\" does not parse", kLevelFileName);
        MessageBox("Error parsing file", "Error");
        return;
    }

    const rapidjson::Value* levelEntry = nullptr;
    // The world's levels as the level selection lists them.
    const std::vector<const rapidjson::Value*> levels = worldLevels(levelDocument, world);
    if (level >= 0 && static_cast<size_t>(level) < levels.size()) {
        levelCount = static_cast<int>(levels.size());
        levelEntry = levels[static_cast<size_t>(level)];
    }

    if (levelEntry) {
        const rapidjson::Value& levelObject = *levelEntry;
        const rapidjson::Value* parValue = member(levelObject, "par");
        if (!textOf(levelObject, "path") || !parValue || !parValue->IsInt()) {
            log("GameScene: level %d of world \"%s\" has no track or par; nothing placed", level,
                world.c_str());
        } else {
            // Every other position is taken from the track.
            parseTrackItem(levelObject);
        }
        if (track) {
            // The level's par, then the goal button.
            par = parValue->GetInt();
            const rapidjson::Value* holeValue = member(levelObject, "hole");
            if (holeValue && holeValue->IsObject() && hasSanePosition(*holeValue, "the goal button"))
                parseHoleItem(*holeValue);

            // The items, each kind from its own list; the power-ups the level calls for come from the kinds
            // it has.
            const rapidjson::Value* itemsValue = member(levelObject, "items");
            if (itemsValue && itemsValue->IsObject()) {
                struct Kind {
                    const char* array;
                    const char* powerUp;
                    void (GameScene::*parse)(const rapidjson::Value&);
                };
                const Kind kinds[] = {
                    {"bouncy", nullptr, &GameScene::parseBounceItem},
                    {"sticky", kIAPPowerUpSticky, &GameScene::parseStickyItem},
                    {"slippery", kIAPPowerUpSlip, &GameScene::parseSlipperyItem},
                    {"static", nullptr, &GameScene::parseStaticItem},
                    {"attract", kIAPPowerUpAttract, &GameScene::parseAttractItem},
                    {"collect", nullptr, &GameScene::parseCollectItem},
                };
                for (const Kind& kind : kinds) {
                    const rapidjson::Value* entries = member(*itemsValue, kind.array);
                    if (!entries || !entries->IsArray()) continue;
                    for (const rapidjson::Value& entry : entries->GetArray()) {
                        // An entry placed nowhere sane is refused whole: it offers no power-up.
                        if (!entry.IsObject() || !hasSanePosition(entry, std::string("an item of \"") + kind.array + "\"")) continue;
                        if (kind.powerUp) addPowerUp(powerUps, kind.powerUp);
                        (this->*kind.parse)(entry);
                    }
                }
            }

            // The three coins.
            const rapidjson::Value* coinsValue = member(levelObject, "coins");
            if (coinsValue && coinsValue->IsArray()) {
                for (const rapidjson::Value& entry : coinsValue->GetArray()) {
                    if (entry.IsObject() && hasSanePosition(entry, "a coin")) parseCoinItem(entry);
                }
            }

            // Undo records and the pass test need exactly three coins: anything else is not played.
            if (coins.size() != kCoinsPerLevel) {
                log("GameScene: level %d of world \"%s\" has %zu coins instead of %zu; it cannot be played",
                    level, world.c_str(), coins.size(), kCoinsPerLevel);
                removeLevelObjects();
            }
        }
    }

    // No body exists until the intro's zoom builds them at the right scale.
    clearPhysicsObjects();
}

// Undoes what the parse methods placed. Coins and items were retained when they were listed, so
// they need a release besides leaving their parent, and the release comes last so that the object
// still exists during the removal.
void GameScene::removeLevelObjects() {
    for (Coin* coin : coins) {
        coin->removeFromParent();
        coin->release();
    }
    coins.clear();
    for (PhysicsBodySprite* item : items) {
        item->removeFromParent();
        item->release();
    }
    items.clear();
    // The goal button is a child of the clip and leaves with it. Neither it nor the mask was
    // retained here, so the pointers are cleared together to leave none dangling.
    if (holeClip) holeClip->removeFromParent();
    holeClip = nullptr;
    holeMask = nullptr;
    hole = nullptr;
    if (track) track->removeFromParent();
    track = nullptr;
}

void GameScene::parseTrackItem(const rapidjson::Value& levelObject) {
    const char* path = textOf(levelObject, "path");
    track = path ? Track::create(path, world) : nullptr;
    if (!track) {
        log("GameScene: no track \"%s\" in world \"%s\"", path ? path : "", world.c_str());
        return;
    }
    gameLayer->addChild(track, kTrackZOrder);
    // Half the track's size as position puts its lower left corner on the layer's origin when the
    // anchor is in the middle: a track of 600 by 800 goes to (300, 400).
    track->setPosition(Vec2(track->getContentSize().width * 0.5f, track->getContentSize().height * 0.5f));
}

// Makes the goal button inside a clipping node. The clip gets the level position while button and
// mask stay at its origin, so moving the clip keeps the two aligned.
void GameScene::parseHoleItem(const rapidjson::Value& holeObject) {
    hole = Hole::create(world);
    if (!hole) {
        log("GameScene: the goal button cannot be made");
        return;
    }
    holeMask = Sprite::create(kButtonMask);
    if (holeMask) holeMask->setAnchorPoint(Vec2(0.5f, 0.5f));
    holeClip = ClippingNode::create(holeMask);
    holeClip->addChild(hole);
    holeClip->setCascadeOpacityEnabled(true);
    holeClip->setPosition(placedPosition(holeObject));
    // Inverted, the clip shows the button outside the mask's shape instead of inside it; the alpha
    // threshold decides which mask pixels count as part of that shape.
    holeClip->setInverted(true);
    holeClip->setAlphaThreshold(kHoleAlphaThreshold);
    gameLayer->addChild(holeClip, kHoleZOrder);
}

// As in the other parse methods, a name that matches no known kind is passed over without a log
// line, while a known kind that cannot be created is logged by addItem().
void GameScene::parseBounceItem(const rapidjson::Value& item) {
    std::string name;
    int number = 0;
    if (!nameAndNumber(item, name, number)) return;
    if (name == "eraser") addItem(Eraser::create(name, number), item);
}

void GameScene::parseStickyItem(const rapidjson::Value& item) {
    std::string name;
    int number = 0;
    if (!nameAndNumber(item, name, number)) return;
    if (name == "petridish") {
        addItem(Petridish::create(name, number), item);
    } else if (name == "gum") {
        addItem(Gum::create(name, number), item);
    } else if (name == "clay") {
        addItem(Clay::create(name, number), item);
    } else if (name == "tape") {
        addItem(Tape::create(name, number), item);
    }
}

void GameScene::parseSlipperyItem(const rapidjson::Value& item) {
    std::string name;
    int number = 0;
    if (!nameAndNumber(item, name, number)) return;
    if (name == "water") {
        addItem(Puddle::create(name, number), item);
    } else if (name == "paint") {
        addItem(Paint::create(name, number), item);
    }
}

void GameScene::parseStaticItem(const rapidjson::Value& item) {
    std::string name;
    int number = 0;
    if (!nameAndNumber(item, name, number)) return;
    Static* object = Static::create(name, number);
    // A null object still goes on to addItem(), which writes the log line; only the settings made
    // here need the test.
    if (object) {
        applyZOrderOffset(object, item);
        object->setName(name);
    }
    addItem(object, item);
}

void GameScene::parseAttractItem(const rapidjson::Value& item) {
    std::string name;
    int number = 0;
    if (!nameAndNumber(item, name, number)) return;
    if (name == "magnet") addItem(Magnet::create(name, number), item);
}

// Reads the name by itself because a star has no variant: an entry without a number is valid here,
// unlike for the other items.
void GameScene::parseCollectItem(const rapidjson::Value& item) {
    const char* name = textOf(item, "name");
    if (!name || std::string(name) != "star") return;
    Star* star = Star::create(kStarPoints);
    if (star) applyZOrderOffset(star, item);
    addItem(star, item);
}

// Makes one coin in the player's stored skin, falling back to the default one. If that fails too,
// the coin is left out, and the count check in loadLevel() then clears the level.
void GameScene::parseCoinItem(const rapidjson::Value& entry) {
    const std::string type = UserDefault::getInstance()->getStringForKey(kUDSelectedCoin, kIAPCoinDefault);
    Coin* coin = Coin::create(type);
    if (!coin && type != kIAPCoinDefault) {
        // A stored skin this build cannot show must not make the level unplayable.
        log("GameScene: coin skin \"%s\" cannot be shown; using \"%s\"", type.c_str(), kIAPCoinDefault);
        coin = Coin::create(kIAPCoinDefault);
    }
    if (!coin) {
        log("GameScene: a coin cannot be made");
        return;
    }
    gameLayer->addChild(coin);
    coin->setPosition(placedPosition(entry));
    // The list holds its own reference besides the layer's; removeLevelObjects() releases it.
    coin->retain();
    coins.push_back(coin);
}

// Converts fractions of the track's size, measured from its lower left corner, into layer
// coordinates, and needs a track. For a track of 600 by 800 at (300, 400), the fractions 0.25 and
// 0.5 give x = 150 + 300 - 300 = 150 and y = 400 + 400 - 400 = 400. A missing or non-numeric
// fraction counts as 0.
Vec2 GameScene::placedPosition(const rapidjson::Value& entry) const {
    const rapidjson::Value* fx = member(entry, "positionX");
    const rapidjson::Value* fy = member(entry, "positionY");
    const double positionX = fx && fx->IsNumber() ? fx->GetDouble() : 0.0;
    const double positionY = fy && fy->IsNumber() ? fy->GetDouble() : 0.0;
    const double w = track->getContentSize().width;
    const double h = track->getContentSize().height;
    const double x = positionX * w + track->getPosition().x - w * 0.5;
    const double y = positionY * h + track->getPosition().y - h * 0.5;
    return Vec2(static_cast<float>(x), static_cast<float>(y));
}

// The common last step for items: position, parent, reference, list. It accepts null, so the parse
// methods can pass on the result of create() unchecked.
void GameScene::addItem(PhysicsBodySprite* item, const rapidjson::Value& entry) {
    if (!item) {
        log("GameScene: a level item cannot be made; skipped");
        return;
    }
    item->setPosition(placedPosition(entry));
    gameLayer->addChild(item);
    item->retain();
    items.push_back(item);
}
