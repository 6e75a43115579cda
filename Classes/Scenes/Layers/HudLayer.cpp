/*
 * Keeps one chip number and the label that shows it in step with two sources: the back-end client,
 * which calls didUpdateUserChips as a delegate, and the balance event, which passes through
 * onChipsBalanceChanged into the same method. The delegate registration lasts from constructor to
 * destructor, while the event listener lives between onEnter and onExit. A reported number is
 * compared with _chips first, so the same balance arriving from both sources takes effect once.
 */
#include "Scenes/Layers/HudLayer.h"

#include <cstdio>
#include <new>

#include "Helpers/CountUpAction.h"
#include "SoundManager.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

const char* const kChipsIcon = "images/ui/ico_chips.png";
const char* const kChipsFont = "fonts/LondrinaSolid-Regular.ttf";
const char* const kBalanceEvent = "onCurrencyBalanceChanged";
const char* const kCountEffect = "scorescreen_points";
constexpr float kChipsFontSize = 12.f;
constexpr float kCountDuration = 0.5f;

}  // namespace

HudLayer* HudLayer::create() {
    HudLayer* layer = new (std::nothrow) HudLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

HudLayer::HudLayer() { ApiManager::getInstance()->addDelegate(this); }

HudLayer::~HudLayer() {
    ApiManager::getInstance()->removeDelegate(this);
    // After onExit the pointer is already null and this block is skipped. If the layer dies while
    // still listening, the listener must go first, because its callback holds `this`.
    if (_balanceListener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_balanceListener);
        _balanceListener->release();
        _balanceListener = nullptr;
    }
}

bool HudLayer::init() {
    if (!Layer::init()) return false;

    const Size size = Director::getInstance()->getWinSize();
    ApiManager* api = ApiManager::getInstance();
    if (!api->isLoggedIn()) return true;

    _chipsIcon = Sprite::create(kChipsIcon);
    if (_chipsIcon) {
        _chipsIcon->setPosition(Vec2(0.95f * size.width, 0.95f * size.height));
        _chipsIcon->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(_chipsIcon);
    } else {
        log("HudLayer: missing chips icon %s", kChipsIcon);
    }

    _chips = static_cast<double>(api->getUserChips());

    char text[64];
    // Chips are kept as a double; the format prints them without decimals, so 1250.0 becomes
    // "1250".
    std::snprintf(text, sizeof text, "%0.f", _chips);
    _chipsLabel = Label::createWithTTF(text, kChipsFont, kChipsFontSize);
    if (_chipsLabel) {
        _chipsLabel->setHorizontalAlignment(TextHAlignment::RIGHT);
        _chipsLabel->setVerticalAlignment(TextVAlignment::CENTER);
        _chipsLabel->setAnchorPoint(Vec2(1.f, 0.5f));
        const Vec2 iconPosition = _chipsIcon ? _chipsIcon->getPosition() : Vec2(0.95f * size.width, 0.95f * size.height);
        const float iconWidth = _chipsIcon ? _chipsIcon->getContentSize().width : 0.f;
        // The anchor is the label's right edge, so longer numbers grow to the left, away from the
        // icon. With an icon 40 wide at x = 456 (spanning 436 to 476) the label ends at 456 - 28 =
        // 428, a gap of 8.
        _chipsLabel->setPosition(Vec2(iconPosition.x - iconWidth * 0.7f, iconPosition.y));
        addChild(_chipsLabel);
    }
    return true;
}

void HudLayer::onEnter() {
    Layer::onEnter();
    if (_balanceListener) return;
    _balanceListener = EventListenerCustom::create(kBalanceEvent, [this](EventCustom* event) { onChipsBalanceChanged(event); });
    if (!_balanceListener) return;
    // The layer holds its own reference so that the pointer stays valid until onExit or the
    // destructor removes and releases it.
    _balanceListener->retain();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_balanceListener, 1);
}

void HudLayer::onExit() {
    Layer::onExit();
    if (!_balanceListener) return;
    Director::getInstance()->getEventDispatcher()->removeEventListener(_balanceListener);
    _balanceListener->release();
    _balanceListener = nullptr;
}

void HudLayer::onChipsBalanceChanged(EventCustom* event) {
    // The user data is cast to a ValueMap without a type check, so whoever dispatches this event
    // must attach one.
    if (!event || !event->getUserData()) return;
    const ValueMap& change = *static_cast<const ValueMap*>(event->getUserData());
    const auto balance = change.find("balance");
    if (balance == change.end()) return;
    didUpdateUserChips(static_cast<double>(balance->second.asInt()));
}

void HudLayer::didUpdateUserChips(double newChips) {
    if (newChips == _chips) return;
    // A counter built without a session has nothing to count on; it only keeps the number.
    if (_chipsLabel) {
        if (_chips < newChips) SoundManager::getInstance()->playEffect(kCountEffect);
        // The count starts at the old _chips, which is why the member is overwritten after this
        // block. Going from 100 to 150 plays the sound and counts up; going from 150 to 100 counts
        // down silently.
        if (CountUpAction* count = CountUpAction::create(kCountDuration, _chips, newChips, "%d")) {
            _chipsLabel->runAction(count);
        }
    }
    _chips = newChips;
}
