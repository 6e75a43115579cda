#include "Helpers/BackgroundLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

/// How a world name looks.
struct WorldLook {
    int waveOpacity;  // -1: the waves stay opaque
    int worldItemKinds;
};

WorldLook lookFor(const std::string& name) {
    if (name == "math") return {60, 3};
    if (name == "science") return {10, 2};
    if (name == "art") return {150, 4};
    return {-1, 0};
}

/// Where each of the six waves goes: picture, height (fraction of H), flips and rotation.
struct WavePlacement {
    int picture;
    float heightFraction;
    bool flippedX;
    bool flippedY;
    float rotation;
};

const WavePlacement kWaves[] = {
    {1, 0.98f, false, false, 0.f}, {2, 0.75f, false, true, 20.f}, {3, 0.58f, false, true, 20.f},
    {1, 0.35f, true, true, 0.f},   {2, 0.22f, true, true, 0.f},   {3, 0.05f, false, false, 0.f},
};

const float kRandItemHeights[] = {0.9f, 0.7f, 0.5f, 0.3f, 0.1f};
const int kWorldItemCount = 4;

/// r mod n of the next number of the process-wide stream.
long nextMod(long n) { return Random::next() % n; }

/// A crossing or spin period: 10 to 15 s from the stream plus the engine's own random fraction.
float randomPeriod() {
    const long whole = nextMod(5);
    return static_cast<float>(whole) + 10.f + rand_0_1();
}

/// `pattern` with its one "%i" filled in.
std::string pictureName(const char* pattern, int index) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, index);
    return buffer;
}

/// `pattern` with its "%s" (the world) and, when it has one, its "%i" filled in.
std::string worldPictureName(const char* pattern, const char* world, int index = 0) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, world, index);
    return buffer;
}

/// Jumps `sprite` off the left edge and crosses the window in `crossingTime` s, forever.
void startEndlessCrossing(Sprite* sprite, float crossingTime) {
    const Size win = Director::getInstance()->getWinSize();
    const float width = sprite->getContentSize().width;
    const float y = sprite->getPositionY();
    sprite->runAction(RepeatForever::create(Sequence::create(MoveTo::create(0.f, Vec2(-width, y)),
                                                             MoveTo::create(crossingTime, Vec2(win.width + width, y)),
                                                             nullptr)));
}

}  // namespace

BackgroundLayer* BackgroundLayer::create(const char* name) {
    auto* layer = new BackgroundLayer();
    if (layer->init(name)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool BackgroundLayer::init(const char* name) {
    if (!name) {
        log("BackgroundLayer: no world name");
        return false;
    }
    if (!Layer::init()) return false;

    // Reseed, so two backdrops made in the same second are the same.
    Random::seed(static_cast<long>(Clock::wallSeconds()));
    _size = Director::getInstance()->getWinSize();
    std::string world = name;
    if (world == "menu" || world == "tutorial") world = "math";
    const char* worldName = world.c_str();

    // The gradient covers the window.
    if (Sprite* gradient = Sprite::create(worldPictureName("images/worlds/%s/background/bg_gradient.png", worldName))) {
        gradient->setAnchorPoint(Vec2::ZERO);
        gradient->setPosition(Vec2::ZERO);
        const Size& picture = gradient->getContentSize();
        if (picture.width > 0.f && picture.height > 0.f)
            gradient->setScale(std::max(_size.width / picture.width, _size.height / picture.height));
        addChild(gradient);
    } else {
        log("BackgroundLayer: no gradient for \"%s\"", worldName);
    }

    // Six waves, all made before any is added.
    std::vector<Sprite*> waves;
    for (const WavePlacement& placement : kWaves) {
        Sprite* wave = createWave(placement.picture, worldName);
        if (!wave) continue;
        wave->setPosition(Vec2(0.5f * _size.width, placement.heightFraction * _size.height));
        wave->setFlippedX(placement.flippedX);
        wave->setFlippedY(placement.flippedY);
        wave->setRotation(placement.rotation);
        waves.push_back(wave);
    }
    for (Sprite* wave : waves) addChild(wave);

    // Five random items, each added as soon as it is made.
    for (float height : kRandItemHeights) {
        const int index = static_cast<int>(nextMod(4)) + 1;
        if (Sprite* item = createRandItem(index, worldName, height * _size.height)) addChild(item);
    }

    // The world's own items.
    const int kinds = lookFor(world).worldItemKinds;
    for (int i = 0; kinds > 0 && i < kWorldItemCount; ++i) {
        const int index = static_cast<int>(nextMod(kinds)) + 1;
        const float y = 0.2f * _size.height + 0.2f * _size.height * static_cast<float>(i);
        if (Sprite* item = createWorldItem(index, worldName, y)) addChild(item);
    }
    return true;
}

Sprite* BackgroundLayer::createWave(int index, const char* name) {
    Sprite* wave = Sprite::create(pictureName("images/background/waves/wave_%i.png", index));
    if (!wave) return nullptr;

    // The four sways are drawn once; the same sequence then repeats.
    const float d1 = static_cast<float>(nextMod(5));
    const float d2 = static_cast<float>(nextMod(5));
    const float d3 = static_cast<float>(nextMod(5));
    const float d4 = static_cast<float>(nextMod(5));
    wave->runAction(RepeatForever::create(Sequence::create(
        SkewTo::create(2.5f, -(10.f + d1), 1.f), SkewTo::create(2.5f, 10.f + d2, -1.f),
        SkewTo::create(4.5f, -(15.f + d3), 1.f), SkewTo::create(4.5f, 15.f + d4, -1.f), nullptr)));

    const int opacity = lookFor(name ? name : "").waveOpacity;
    if (opacity >= 0) wave->setOpacity(static_cast<uint8_t>(opacity));
    return wave;
}

Sprite* BackgroundLayer::createRandItem(int index, const char*, float y) {
    Sprite* item = Sprite::create(pictureName("images/background/random/bg_item_%i.png", index));
    if (!item) return nullptr;
    item->setRotation(static_cast<float>(nextMod(360)));
    startDrift(item, y, true);
    return item;
}

Sprite* BackgroundLayer::createWorldItem(int index, const char* name, float y) {
    Sprite* item = Sprite::create(worldPictureName("images/worlds/%s/background/bg_item_%i.png", name ? name : "", index));
    if (!item) return nullptr;
    startDrift(item, y, false);
    return item;
}

void BackgroundLayer::startDrift(Sprite* sprite, float y, bool spins) {
    const float width = _size.width;
    const long wholeWidth = static_cast<long>(width);
    // A window narrower than a point would make the start x a division by zero: start at 0.
    const long draw = Random::next();
    const float x0 = wholeWidth > 0 ? static_cast<float>(draw % wholeWidth) : 0.f;
    const float crossingTime = randomPeriod();
    if (spins) sprite->runAction(RepeatForever::create(RotateBy::create(randomPeriod(), 360.f)));

    sprite->setPosition(Vec2(x0, y));
    const float firstTrip = width > 0.f ? crossingTime * (1.f - x0 / width) : crossingTime;
    const Vec2 end(width + sprite->getContentSize().width, y);
    sprite->runAction(Sequence::create(MoveTo::create(firstTrip, end),
                                       CallFunc::create([sprite, crossingTime]() {
                                           startEndlessCrossing(sprite, crossingTime);
                                       }),
                                       nullptr));
}
