/*
 * Plays the result of a finished level as one long chain of timed actions and then reports it.
 * init schedules the bell, the texts and the bonus rows; the last of these calls
 * didFinishPointsAnim, which leads through animateAchievements, if there are achievements, to
 * didFinishAnim. That leaves for the next scene in single mode and otherwise posts the game; the
 * back end's answer arrives through the delegate methods and ends in animateFinal or in the retry
 * popup. `post` records which answer is awaited, so late or foreign answers are dropped. `score`
 * and `chips` must be complete before the post.
 */
#include "Scenes/Layers/ScoreLayer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "AdsManager.h"
#include "Constants.h"
#include "GameManager.h"
#include "Helpers/CountUpAction.h"
#include "Helpers/ErrorPopupLayer.h"
#include "Helpers/GameUtils.h"
#include "Helpers/LoadingPopupLayer.h"
#include "NativeManager.h"
#include "Scenes/Layers/PlayerBadge.h"
#include "Scenes/LoginScene.h"
#include "Scenes/MenuFrame.h"
#include "Scenes/StartScene.h"
#include "SoundManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/io/FileUtils.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Animation.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "store/StoreInfo.h"
#include "store/VirtualItem.h"

#include "Scenes/Layers/SelectWorldLayer.h"

using namespace engine;

namespace {

// The timeline (seconds). d is the bell's time on screen before it drops away.
const float kIntro = 1.2f;
const float kPopIn = 1.f;
const float kRowSlide = 1.f;
const float kRowStay = 0.8f;
const float kRowLeave = 0.3f;
const float kCountDuration = 0.8f;
// 3.4 s. The caption is the last text to pop in, from 2.1 to 3.1 s, so without bonus rows the
// texts rest for 0.3 s before they shrink.
const float kNoBonusWait = kIntro + 2.2f;
// An achievement's name, reward and coins take 0.8 + 0.7 + 0.2 = 1.7 s, so the next achievement
// starts 0.2 s after they are gone.
const float kAchievementStep = 1.9f;

const uint8_t kLayerOpacity = 178;
const Color4B kShadowColor(0, 0, 0, 40);

const char* const kBellPicture = "images/ui/bg_bell.png";
const char* const kBellFrame0 = "images/ui/img_bell_00000.png";
const char* const kBellFrame1 = "images/ui/img_bell_00001.png";
const char* const kCoinsPicture = "images/ui/img_coins.png";


// A label centred both ways on its own centre, with the score screen's shadow.
Label* centredLabel(const std::string& text, const char* font, float size, const Size& box = Size::ZERO,
                    const Size& shadowOffset = Size(0.f, -1.f)) {
    Label* label = Label::createWithTTF(text, font, size, box, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (label) {
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->enableShadow(kShadowColor, shadowOffset);
    }
    return label;
}

// Scale 0 at once, then after `delay` an elastic scale to 1 over `duration`.
void popIn(Node* node, float delay, float duration, float period = 0.3f) {
    // Callers pass the result of a create call unchecked, so null is accepted here.
    if (!node) return;
    node->setScale(0.f);
    node->runAction(Sequence::create(DelayTime::create(delay),
                                     EaseElasticOut::create(ScaleTo::create(duration, 1.f), period), nullptr));
}

// The elastic scale-in of an achievement's part after `delay`, a pause, then the shrink.
void showInTurn(Node* node, float delay, float period, float stay, float shrink) {
    // The node takes 0.8 + `stay` + `shrink` seconds after its delay. It is not removed at the end
    // but stays a child of the layer at scale 0.
    if (!node) return;
    node->setScale(0.f);
    node->runAction(Sequence::create(DelayTime::create(delay),
                                     EaseElasticOut::create(ScaleTo::create(0.8f, 1.f), period),
                                     DelayTime::create(stay), ScaleTo::create(shrink, 0.f), nullptr));
}

// The cast to unsigned char keeps isdigit defined for bytes above 127. Signs and spaces fail too,
// and so does an empty text.
bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A map member of a game record, empty when it is missing or not a map.
ValueMap mapOf(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    // The type is checked before asValueMap, so a null or a text in the record reads as an empty
    // map.
    if (found == map.end() || found->second.getType() != Value::Type::MAP) return ValueMap();
    return found->second.asValueMap();
}

std::string formatInt(const char* format, int value) {
    // snprintf cuts at 63 characters, which the short formats used here do not reach.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

const char* const ScoreLayer::kTitleName = "title";
const char* const ScoreLayer::kPointsName = "points";
const char* const ScoreLayer::kCaptionName = "caption";
const char* const ScoreLayer::kBellName = "bell";
const char* const ScoreLayer::kBellBackdropName = "bellBackdrop";
const char* const ScoreLayer::kOutcomeMenuName = "outcomeMenu";
const char* const ScoreLayer::kDashboardButtonName = "dashboard";
const char* const ScoreLayer::kRematchButtonName = "rematch";
const char* const ScoreLayer::kWorldSelectionBlurName = "blur";
const char* const ScoreLayer::kRetryMessage =
    "Oops, something went wrong, you must try again or your game will be lost. Do you want to try again?";

std::string ScoreLayer::bonusPictureName(int index) { return "bonusPicture" + std::to_string(index); }
std::string ScoreLayer::bonusPointsName(int index) { return "bonusPoints" + std::to_string(index); }
// The part comes before the index, so the first icon is "achievementIcon0".
std::string ScoreLayer::achievementPartName(const char* part, int index) {
    return std::string("achievement") + part + std::to_string(index);
}

ScoreLayer* ScoreLayer::create(int score, int retries, const std::vector<std::string>& usedPowerUps,
                               const std::vector<BonusScore>& bonuses, const std::vector<Achievement*>& achievements) {
    auto* layer = new ScoreLayer();
    // init takes the retries first and the score fourth, unlike create. Both are ints, so swapping
    // them would still compile.
    if (layer->init(retries, usedPowerUps, bonuses, score, achievements)) {
        layer->autorelease();
        return layer;
    }
    // Not yet autoreleased, the layer still belongs to this function. Its destructor also undoes
    // the delegate registration made in the constructor.
    delete layer;
    return nullptr;
}

// Registered for the layer's whole life, not from onEnter to onExit; the destructor must take it
// back or the client would call a dead object.
ScoreLayer::ScoreLayer() { ApiManager::getInstance()->addDelegate(this); }

ScoreLayer::~ScoreLayer() {
    ApiManager::getInstance()->removeDelegate(this);
    // The touch and key callbacks capture a raw `this`, so they must not outlive the layer.
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
}

bool ScoreLayer::init(int retryCount, const std::vector<std::string>& powerUps, std::vector<BonusScore> bonusRows,
                      int levelScore, const std::vector<Achievement*>& earned) {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;

    // Start.
    NativeManager::trackPageView("Score");
    retries = retryCount;
    usedPowerUps = powerUps;
    bonuses = std::move(bonusRows);
    // Built from the members set just above and kept, so a repeated post sends the same text as
    // the first one.
    productsText = buildProductsText(usedPowerUps, retries);
    achievements.clear();
    for (const Achievement* achievement : earned) {
        // The layer keeps its own copies and does not depend on the caller's objects later. A null
        // entry stays as an empty slot, so indexes, and with them node names and delays, match the
        // list handed in.
        achievements.push_back(achievement ? std::optional<Achievement>(*achievement) : std::nullopt);
    }
    score = levelScore;
    setOpacity(0);
    runAction(FadeTo::create(0.5f, kLayerOpacity));

    // The level lies beneath: no touch and no key may reach it while the result shows.
    auto* touches = EventListenerTouchOneByOne::create();
    auto* keys = EventListenerKeyboard::create();
    if (!touches || !keys) return false;
    touches->setSwallowTouches(true);
    // Claiming the touch is what swallows it; a hidden layer declines, and the touch goes on to
    // the nodes beneath.
    touches->onTouchBegan = [this](Touch*, Event*) { return isVisible(); };
    keys->onKeyPressed = [this](EventKeyboard::KeyCode, Event* event) { onKeyEvent(event); };
    keys->onKeyReleased = [this](EventKeyboard::KeyCode, Event* event) { onKeyEvent(event); };
    if (_eventDispatcher) {
        _eventDispatcher->addEventListenerWithSceneGraphPriority(touches, this);
        _eventDispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    }

    const Size win = Director::getInstance()->getWinSize();
    const Vec2 centre(0.5f * win.width, 0.5f * win.height);
    // A factory rather than one shared action: a running action is bound to a single node, so the
    // bell and its rays each need their own.
    auto dropAway = []() {
        return EaseOut::create(MoveBy::create(0.3f, Vec2(0.f, -Director::getInstance()->getWinSize().height)), 0.7f);
    };

    // The bell and its rays, ringing, then dropping off the screen.
    bellBackdrop = Sprite::create(kBellPicture);
    if (bellBackdrop) {
        bellBackdrop->setName(kBellBackdropName);
        bellBackdrop->setPosition(centre);
        addChild(bellBackdrop);
        popIn(bellBackdrop, 0.f, 0.5f);
        // The pop-in changes the scale, this the rotation and the drop the position, so the three
        // can run at the same time without disturbing each other.
        bellBackdrop->runAction(RepeatForever::create(RotateBy::create(2.5f, 360.f)));
        bellBackdrop->runAction(Sequence::create(DelayTime::create(kIntro), dropAway(), nullptr));
    }
    bell = Sprite::create(kBellFrame0);
    if (bell) {
        bell->setName(kBellName);
        bell->setPosition(centre);
        addChild(bell);
        popIn(bell, 0.f, 0.5f);
        // Swings between -5 and 5 degrees every 0.2 s, while the two frames below alternate every
        // 0.03 s.
        bell->runAction(RepeatForever::create(
            Sequence::create(RotateTo::create(0.1f, -5.f), RotateTo::create(0.1f, 5.f), nullptr)));
        if (Animation* ring = Animation::create()) {
            ring->addSpriteFrameWithFile(kBellFrame0);
            ring->addSpriteFrameWithFile(kBellFrame1);
            ring->setDelayPerUnit(0.03f);
            if (Animate* animate = Animate::create(ring)) bell->runAction(RepeatForever::create(animate));
        }
        bell->runAction(Sequence::create(DelayTime::create(kIntro), dropAway(), nullptr));
    }

    // The texts.
    titleLabel = centredLabel("Well Done", kFontTitle, 68.f);
    if (titleLabel) {
        titleLabel->setName(kTitleName);
        titleLabel->setPosition(Vec2(0.5f * win.width, 0.75f * win.height));
        addChild(titleLabel);
        // The texts overlap on their way in: the title pops in from 1.4 to 2.4 s, the points from
        // 1.9 to 2.9 s and the caption from 2.1 to 3.1 s.
        popIn(titleLabel, kIntro + 0.2f, kPopIn);
    }
    // Shows the bare level score. It must be made before the loop below adds the bonuses to
    // `score`, because the first count-up starts from this number.
    pointsLabel = centredLabel(formatInt("%i", score), kFontText, 72.f);
    if (pointsLabel) {
        pointsLabel->setName(kPointsName);
        pointsLabel->setPosition(centre);
        addChild(pointsLabel);
        popIn(pointsLabel, kIntro + 0.7f, kPopIn);
    }
    captionLabel = centredLabel("points", kFontText, 48.f);
    if (captionLabel) {
        captionLabel->setName(kCaptionName);
        captionLabel->setPosition(Vec2(0.5f * win.width, 0.4f * win.height));
        addChild(captionLabel);
        popIn(captionLabel, kIntro + 0.9f, kPopIn);
    }

    // One row per bonus; the number counts on through each row's points.
    int total = score;
    // The node that carries the count-ups and the end of the points phase.
    Node* counter = pointsLabel ? static_cast<Node*>(pointsLabel) : static_cast<Node*>(this);
    for (size_t i = 0; i < bonuses.size(); ++i) {
        const BonusScore& row = bonuses[i];
        // Rows start 1.8 s apart: row 0 at 2.2 s, row 1 at 4.0 s. Each is in motion or resting for
        // 1 + 0.8 + 0.3 = 2.1 s, so a row is still leaving to the right while the next one enters
        // from the left.
        const float start = kIntro + 1.f + static_cast<float>(i) * 1.f + static_cast<float>(i) * kRowStay;
        const float y = 0.6f * win.height;
        Sprite* picture = row.image ? Sprite::create(row.image) : nullptr;
        Label* points = Label::createWithTTF(formatInt("+%i", row.points), kFontText, 28.f, Size::ZERO,
                                             TextHAlignment::CENTER, TextVAlignment::CENTER);
        const float p = picture ? picture->getContentSize().width : 0.f;
        const float l = points ? points->getContentSize().width : 0.f;
        // Centres picture and number roughly as a pair. On a 640 wide screen with p = 100 and l =
        // 50 the picture's centre is at 320 - 55 = 265 and the number's at 265 + 60 + 25.5 =
        // 350.5, which leaves about 10 points between them.
        const float pictureX = 0.5f * win.width - (0.6f * p + l) / 2.f;
        const float pointsX = pictureX + 0.6f * p + 0.51f * l;
        // Captures the loop's locals by reference, so it may only be called within the same pass.
        // The node starts wholly beyond the left edge and finally moves a full screen width, which
        // takes it from the middle past the right edge.
        auto slide = [&](Node* node, float targetX) {
            node->setPosition(Vec2(-node->getContentSize().width, y));
            node->runAction(Sequence::create(DelayTime::create(start),
                                             EaseElasticOut::create(MoveTo::create(kRowSlide, Vec2(targetX, y))),
                                             DelayTime::create(kRowStay),
                                             MoveBy::create(kRowLeave, Vec2(win.width, 0.f)), nullptr));
            addChild(node);
        };
        if (picture) {
            picture->setName(bonusPictureName(static_cast<int>(i)));
            slide(picture, pictureX);
        }
        if (points) {
            points->setAnchorPoint(Vec2(0.5f, 0.5f));
            points->setName(bonusPointsName(static_cast<int>(i)));
            slide(points, pointsX);
        }
        std::vector<FiniteTimeAction*> count;
        // The number starts counting half a second after its row sets off. Row 0 counts from 2.7
        // to 3.5 s and row 1 from 4.5 to 5.3 s, so two counts do not write to the label at once.
        count.push_back(DelayTime::create(start + 0.5f));
        // Without a label the delay stands in for the count, so the end of the phase comes at the
        // same moment.
        if (pointsLabel) count.push_back(CountUpAction::create(kCountDuration, total, total + row.points, "%d"));
        else count.push_back(DelayTime::create(kCountDuration));
        // Only the last row carries the callback; on every row it would start the next phase
        // several times.
        if (i + 1 == bonuses.size()) count.push_back(CallFunc::create([this]() { didFinishPointsAnim(); }));
        counter->runAction(Sequence::create(count));
        total += row.points;
        // The member reaches its final value here, before any animation has run. A level score of
        // 1000 with rows of 200 and 50 leaves `score` at 1250 at once, while the label counts
        // 1000, 1200, 1250 over time.
        score += row.points;
    }
    // No row means no callback from the loop, so the layer itself has to move the chain on.
    if (bonuses.empty()) {
        runAction(Sequence::create(DelayTime::create(kNoBonusWait), CallFunc::create([this]() { didFinishPointsAnim(); }),
                                   nullptr));
    }
    return true;
}

void ScoreLayer::didFinishPointsAnim() {
    if (pointsLabel) pointsLabel->runAction(Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.3f, 0.f), nullptr));
    if (titleLabel) titleLabel->runAction(ScaleTo::create(0.3f, 0.f));
    // The node that runs this sequence decides when the next phase begins, so the layer takes over
    // if the caption is missing, with a delay as long as the shrink.
    Node* carrier = captionLabel ? static_cast<Node*>(captionLabel) : static_cast<Node*>(this);
    FiniteTimeAction* shrink = captionLabel ? static_cast<FiniteTimeAction*>(ScaleTo::create(0.3f, 0.f))
                                            : static_cast<FiniteTimeAction*>(DelayTime::create(0.3f));
    // The callback comes after 0.5 s, when the title's 0.3 s shrink is over. animateAchievements
    // scales the same title up again, and two scale actions at once would fight over it.
    if (!achievements.empty()) {
        carrier->runAction(Sequence::create(DelayTime::create(0.2f), shrink,
                                            CallFunc::create([this]() { animateAchievements(); }), nullptr));
    } else {
        carrier->runAction(Sequence::create(DelayTime::create(0.2f), shrink, DelayTime::create(0.2f),
                                            CallFunc::create([this]() { didFinishAnim(); }), nullptr));
    }
}

// Sets up all achievements in one call; only their start delays put them one after another. The
// title's sequence, or the layer's in its absence, carries the step to didFinishAnim.
void ScoreLayer::animateAchievements() {
    const Size win = Director::getInstance()->getWinSize();
    const float n = static_cast<float>(achievements.size());
    auto finish = CallFunc::create([this]() { didFinishAnim(); });
    if (titleLabel) {
        titleLabel->setString("Achievement");
        titleLabel->setPosition(Vec2(0.5f * win.width, 0.85f * win.height));
        titleLabel->runAction(Sequence::create(EaseElasticOut::create(ScaleTo::create(0.8f, 1.f), 1.f),
                                               DelayTime::create(n * 1.5f), ScaleTo::create(0.3f, 0.f), finish, nullptr));
    } else {
        // Lasts as long as the title's sequence: 0.8 + 1.5n + 0.3 s, for example 4.1 s for two
        // achievements.
        runAction(Sequence::create(DelayTime::create(1.1f + n * 1.5f), finish, nullptr));
    }

    for (size_t i = 0; i < achievements.size(); ++i) {
        // An empty slot shows nothing, but its 1.9 s still pass, because delays come from the
        // index.
        if (!achievements[i]) continue;
        Achievement& achievement = *achievements[i];
        const int index = static_cast<int>(i);
        achievement.achieve();
        // The whole loop runs before `finish` can fire, so the sum is complete when the game is
        // posted. A retry re-enters at didFinishAnim and not here, so no reward is added twice.
        chips += achievement.getChipsValue();
        const float delay = kAchievementStep * static_cast<float>(i);

        if (Sprite* icon = Sprite::create(achievement.getIconFileName())) {
            icon->setName(achievementPartName("Icon", index));
            icon->setPosition(Vec2(0.5f * win.width, 0.6f * win.height));
            addChild(icon);
            showInTurn(icon, delay, 0.4f, 0.4f, 0.3f);
        }
        // The casts through unsigned drop the fraction: a width of 375 gives 337.5 and so a box
        // 337 wide.
        const Size box(static_cast<float>(static_cast<unsigned>(0.9f * win.width)),
                       static_cast<float>(static_cast<unsigned>(0.25f * win.height)));
        if (Label* name = centredLabel(achievement.getName(), kFontText, 22.f, box)) {
            name->setName(achievementPartName("Name", index));
            name->setPosition(Vec2(0.5f * win.width, 0.5f * win.height));
            addChild(name);
            showInTurn(name, delay, 0.4f, 0.7f, 0.2f);
        }
        Sprite* coins = Sprite::create(kCoinsPicture);
        const float coinsWidth = coins ? coins->getContentSize().width : 0.f;
        Label* reward = centredLabel(formatInt("%i", achievement.getChipsValue()), kFontText, 16.f);
        float rewardRight = 0.5f * win.width - coinsWidth / 2.f;
        if (reward) {
            reward->setName(achievementPartName("Reward", index));
            reward->setPosition(Vec2(0.5f * win.width - coinsWidth / 2.f, 0.4f * win.height));
            // The label is anchored at its centre, so adding its full width leaves a gap of half
            // that width before the coins. With a 640 wide screen, 40 wide coins and a 30 wide
            // label, the label spans 285 to 315 and the coins start at 330. The content size
            // ignores the scale, so the order relative to showInTurn does not matter.
            rewardRight = reward->getPositionX() + reward->getContentSize().width;
            addChild(reward);
            showInTurn(reward, delay, 0.4f, 0.7f, 0.2f);
        }
        if (coins) {
            coins->setName(achievementPartName("Coins", index));
            coins->setAnchorPoint(Vec2(0.f, 0.5f));
            coins->setPosition(Vec2(rewardRight, 0.4f * win.height));
            addChild(coins);
            showInTurn(coins, delay, 0.7f, 0.7f, 0.2f);
        }
    }
}

// Reached at the end of the animations and again from the retry popup. It therefore only reads
// `score`, `chips` and the products text and does not add to them.
void ScoreLayer::didFinishAnim() {
    GameManager* game = GameManager::getInstance();
    ApiManager* api = ApiManager::getInstance();
    // A single game is not reported to the back end; the layer is left at once.
    if (game->getGameMode() == GameModeSingle) {
        AdsManager::getInstance()->showFullScreenAd();
        goTo(api->isLoggedIn() ? StartScene::createScene() : LoginScene::createScene());
        return;
    }

    loadingPopup = LoadingPopupLayer::create();
    if (loadingPopup) {
        addChild(loadingPopup, INT_MAX);
        loadingPopup->show(true);
    }
    if (!game->isFinalPlayer()) {
        // Set before the request goes out, so that its answer is recognised however soon it
        // arrives. The first player creates the game, the final player updates the existing one.
        post = Post::Create;
        api->createGame(game->getWorld().c_str(), game->getLevel(), score, chips, productsText.c_str(),
                        game->getRematchId());
    } else {
        post = Post::Update;
        api->updateGame(game->getGameId(), score, kGameStatusCompleted, chips, productsText.c_str());
    }
}

void ScoreLayer::didCreateGame(network::HttpResponse* response, bool success, const ValueMap& game) {
    // As a delegate the layer also hears answers to requests made elsewhere. Both the awaited
    // state and the request's tag must fit.
    if (post != Post::Create || !answersTag(response, "createGame")) {
        log("ScoreLayer: ignored a created game that is not the answer to this result");
        return;
    }
    if (!success) {
        // Back to None, so a further answer is ignored until a retry posts again.
        post = Post::None;
        didFailPost();
        return;
    }
    post = Post::Finished;
    // animateFinal reads both players from the game manager, so they must be stored before it is
    // called.
    GameManager::getInstance()->setOpponent(mapOf(game, "opponent"));
    GameManager::getInstance()->setMe(mapOf(game, "challenger"));
    if (loadingPopup) loadingPopup->hide(true);
    animateFinal();
}

void ScoreLayer::didUpdateGame(network::HttpResponse* response, bool success) {
    if (post != Post::Update || !answersTag(response, "updateGame")) {
        log("ScoreLayer: ignored a game update that is not the answer to this result");
        return;
    }
    // Without a request there is no address to compare, and the answer is taken as this game's.
    if (response && response->getHttpRequest()) {
        // Another update on its way (another game of the player) must not end this one.
        char suffix[64];
        // The id is a double; this format prints it without decimals, so 1234 becomes
        // "/games/1234". The leading slash matters: the ending "/games/34" does not match an
        // address that ends in "/games/1234".
        std::snprintf(suffix, sizeof suffix, "/games/%0.f", GameManager::getInstance()->getGameId());
        const std::string& url = response->getHttpRequest()->getUrl();
        const std::string tail(suffix);
        // The length is compared first, since the unsigned subtraction would wrap for an address
        // shorter than the ending.
        if (url.size() < tail.size() || url.compare(url.size() - tail.size(), tail.size(), tail) != 0) {
            log("ScoreLayer: ignored the update of another game");
            return;
        }
    }
    if (!success) {
        post = Post::None;
        didFailPost();
        return;
    }
    post = Post::Finished;
    if (loadingPopup) loadingPopup->hide(true);
    animateFinal();
    FileUtils* files = FileUtils::getInstance();
    // The saved list dates from before this result. It is deleted only after a successful update;
    // a failed one leaves it in place.
    files->removeFile(files->getWritablePath() + kGameListSaveFileName);
}

void ScoreLayer::onExit() {
    LayerColor::onExit();
    SoundManager::getInstance()->unloadEffect(kSoundWin);
}

void ScoreLayer::didClickYesRetry() {
    SoundManager::getInstance()->playButtonEffect();
    if (errorPopup) errorPopup->hide(true);
    // Posts again with the same values, and with a new loading popup.
    didFinishAnim();
}

void ScoreLayer::didClickNoRetry() {
    SoundManager::getInstance()->playButtonEffect();
    // The layer lives on during the fade, and Finished makes it ignore an answer that arrives in
    // that time.
    post = Post::Finished;
    goTo(StartScene::createScene());
}

// Turns the layer into the versus outcome once the back end has accepted the result. The title is
// reused from the earlier phases, where it ended at scale 0; the rest is built anew.
void ScoreLayer::animateFinal() {
    const Size win = Director::getInstance()->getWinSize();
    GameManager* game = GameManager::getInstance();

    // Values. The opponent's score counts only once it has played (the player answers its
    // challenge); a map without "score" or "id" reads as no result and no opponent id.
    const ValueMap me = game->getMe();
    const ValueMap opponent = game->getOpponent();
    VersusOutcome::Scores scores;
    scores.mine = score;
    scores.opponentId = VersusOutcome::idOf(opponent);
    // For the player who opened the game the other score keeps its default, as the opponent has
    // yet to play.
    if (game->isFinalPlayer()) scores.other = VersusOutcome::scoreOf(opponent);
    opponentId = scores.opponentId;

    // Badges, bell, scores, chip rows and the subtitle.
    Label* subtitle = VersusOutcome::build(this, scores, me, opponent);

    // The title.
    if (titleLabel) {
        titleLabel->setPosition(Vec2(0.5f * win.width, 0.85f * win.height));
        titleLabel->runAction(EaseElasticOut::create(ScaleTo::create(0.8f, 1.f), 1.f));
    }

    // The buttons. A rematch needs the opponent's result and id.
    Menu* menu = Menu::create();
    if (menu) {
        menu->setName(kOutcomeMenuName);
        menu->setPosition(Vec2(0.5f * win.width, 0.1f * win.height));
        if (MenuItem* dashboard = GameUtils::createDefaultButton("Dashboard")) {
            dashboard->setName(kDashboardButtonName);
            dashboard->setCallback([this](Ref*) { didClickDashboard(); });
            popIn(dashboard, 1.f, 0.4f, 0.7f);
            menu->addChild(dashboard);
        }
        // -1 stands for no result. The id is tested separately, because a record can hold a score
        // without an id.
        if (scores.other != -1 && opponentId >= 0) {
            if (MenuItem* rematch = GameUtils::createDefaultButton("Rematch")) {
                rematch->setName(kRematchButtonName);
                rematch->setCallback([this](Ref*) { didClickRematch(); });
                popIn(rematch, 1.f, 0.4f, 0.7f);
                menu->addChild(rematch);
            }
            // Two stacked buttons need more room below their centre than one, so the menu moves up
            // from 0.1 to 0.15 of the height.
            menu->setPosition(Vec2(0.5f * win.width, 0.15f * win.height));
            // Laid out at full size: the pop-in scales them from 0.
            for (Node* item : menu->getChildren()) item->setScale(1.f);
            menu->alignItemsVerticallyWithPadding(50.f);
            // Back to the state popIn left them in. This all happens within one call, so the
            // full-size buttons are not drawn, and the pending scale actions start from 0.
            for (Node* item : menu->getChildren()) item->setScale(0.f);
        }
        addChild(menu);
    }

    // The outcome.
    const VersusOutcome::Texts texts = VersusOutcome::textsFor(scores, VersusOutcome::Screen::ScoreLayer);
    // A draw, a loss or a game still waiting for the opponent stays silent.
    if (VersusOutcome::hasWinner(scores) && scores.mine > scores.other) SoundManager::getInstance()->playEffect(kSoundWin);
    // The new text is set in the same call that starts the title's growth, so the previous one
    // does not show again.
    if (titleLabel) titleLabel->setString(texts.title);
    if (subtitle) subtitle->setString(texts.subtitle);
}

void ScoreLayer::didClickRematch() {
    SoundManager::getInstance()->playButtonEffect();
    AdsManager::getInstance()->showFullScreenAd();
    GameManager* game = GameManager::getInstance();
    // Has to be in place before a new level is played: at its end didFinishAnim picks the request
    // by mode and final player, and createGame sends the rematch id.
    game->setGameMode(GameModeVersus);
    game->setFinalPlayer(false);
    game->setRematchId(opponentId);

    // A blurred copy of this layer goes under the world selection.
    Sprite* blur = MenuFrame::blurredCopy(this);
    // The picture is taken before the world selection is added, so it shows this layer alone.
    if (blur) blur->setName(kWorldSelectionBlurName);
    if (SelectWorldLayer* worlds = SelectWorldLayer::create()) {
        // Below zero, so that it is drawn behind the world selection's own content.
        if (blur) worlds->addChild(blur, -1);
        addChild(worlds, 200);
    }
}

void ScoreLayer::didClickDashboard() {
    SoundManager::getInstance()->playButtonEffect();
    AdsManager::getInstance()->showFullScreenAd();
    goTo(StartScene::createScene());
}

Node* ScoreLayer::createUserNode(const char* name, const char* avatarUrl, const char* countryInitials, bool flagRight) {
    return PlayerBadge::createUserNode(name, avatarUrl, countryInitials, flagRight);
}

// Lists the power-ups first and then one quoted "retry" per retry, without brackets. Type ids 3
// and 7 with two retries give 3,7,"retry","retry"; nothing used gives an empty text.
std::string ScoreLayer::buildProductsText(const std::vector<std::string>& usedPowerUps, int retries) {
    std::vector<std::string> entries;
    for (const std::string& id : usedPowerUps) {
        store::VirtualItem* item = store::StoreInfo::getInstance()->getItemByItemId(id);
        // An id the store does not know is dropped without a log line, and the rest still go out.
        if (!item) continue;
        const std::string typeId = GameUtils::getProductTypeId(item->getBackendId().c_str());
        // Only digits may stand unquoted in the JSON array the back end reads.
        if (!isDigits(typeId)) {
            log("ScoreLayer: power-up %s has no product type id", id.c_str());
            continue;
        }
        entries.push_back(typeId);
    }
    for (int i = 0; i < retries; ++i) entries.push_back("\"retry\"");
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += ",";
        text += entries[i];
    }
    return text;
}

std::vector<std::string> ScoreLayer::getAchievementIds() const {
    std::vector<std::string> ids;
    for (const auto& achievement : achievements) {
        // Empty slots are skipped, so positions in the result need not match those in
        // `achievements`.
        if (achievement) ids.push_back(achievement->getId());
    }
    return ids;
}

bool ScoreLayer::answersTag(network::HttpResponse* response, const char* tag) {
    // With no request to ask for its tag the answer counts as fitting, and the caller's check of
    // `post` decides alone.
    if (!response || !response->getHttpRequest()) return true;
    return response->getHttpRequest()->getTag() == tag;
}

void ScoreLayer::didFailPost() {
    if (loadingPopup) loadingPopup->hide(true);
    // The popup is made at the first failure and kept as a child, so later failures only show it
    // again.
    if (!errorPopup) {
        errorPopup = ErrorPopupLayer::create(kRetryMessage, "YES", "NO");
        if (!errorPopup) return;
        errorPopup->setButton1Callback([this](Ref*) { didClickYesRetry(); });
        errorPopup->setButton2Callback([this](Ref*) { didClickNoRetry(); });
        addChild(errorPopup, INT_MAX);
    }
    errorPopup->show(true);
}

void ScoreLayer::onKeyEvent(Event* event) {
    // Registered for press and release alike, so the level does not see half of a key stroke. A
    // hidden layer lets keys pass.
    if (isVisible() && event) event->stopPropagation();
}

void ScoreLayer::goTo(Scene* scene) {
    // A null scene leaves the running one in place.
    if (scene) Director::getInstance()->replaceScene(TransitionFade::create(kTransitionDuration, scene, kTransitionColor));
}
