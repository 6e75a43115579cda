#pragma once

#include "ApiManager.h"
#include "engine/scene/Layer.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
class Label;
class Sprite;
}  // namespace engine

/// The chip counter: an overlay layer that shows the signed-in player's chips in the
/// top-right corner and counts to a new value when the back end reports one or the store's
/// chips balance changes ("onCurrencyBalanceChanged"). Built without a session it stays
/// empty for its whole life. Screens add it with `HudLayer::create()` at z kZOrder.
class HudLayer : public engine::Layer, public ApiManagerDelegate {
public:
    /// The z-order screens give the counter in their root layer (INT_MAX − 1000).
    static constexpr int kZOrder = 2147482647;

    /// A new counter (autoreleased), or null when its initialisation fails.
    static HudLayer* create();

    ~HudLayer() override;

    /// False only when the base layer fails; without a session the layer stays empty.
    bool init() override;
    /// Enters the stage and starts listening to the store's balance event.
    void onEnter() override;
    /// Leaves the stage and stops listening to the store's balance event.
    void onExit() override;

    /// The balance listener's callback: reads "balance" from the event's value map.
    void onChipsBalanceChanged(engine::EventCustom* event);
    /// Takes a new chip count from either source and counts the label to it.
    void didUpdateUserChips(double chips) override;

    /// The number shown or being counted to.
    double getChips() const { return _chips; }
    /// The chips icon, null when built without a session.
    engine::Sprite* getChipsIcon() const { return _chipsIcon; }
    /// The chips label, null when built without a session.
    engine::Label* getChipsLabel() const { return _chipsLabel; }

protected:
    /// Registers the counter with the back-end client for its whole life.
    HudLayer();

    engine::Sprite* _chipsIcon = nullptr;
    engine::Label* _chipsLabel = nullptr;
    engine::EventListenerCustom* _balanceListener = nullptr;
    double _chips = 0.0;
};
