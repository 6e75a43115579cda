#pragma once

#include <string>
#include <vector>

#include "Items/Coin.h"
#include "Scenes/GameScene.h"
#include "engine/scene/Layer.h"

/// A read-only look at a level scene's state, for the level tests, the level solver and the
/// benchmarks (the scene names it its friend). Main thread only; the scene must outlive it.
class GameSceneView {
public:
    explicit GameSceneView(const GameScene* scene) : s(scene) {}

    // The level's objects.
    const std::vector<Coin*>& coins() const { return s->coins; }
    const std::vector<PhysicsBodySprite*>& items() const { return s->items; }
    Track* track() const { return s->track; }
    Hole* hole() const { return s->hole; }
    engine::Layer* gameLayer() const { return s->gameLayer; }
    engine::Node* cameraNode() const { return s->cameraNode; }
    Coin* shotCoin() const { return s->shotCoin; }
    const std::vector<CoinsPosition>& coinsHistory() const { return s->coinsHistory; }
    const std::vector<GamePosition>& gameHistory() const { return s->gameHistory; }
    float physicsScale() const { return s->physicsScale; }

    // The result so far.
    int moves() const { return s->moves; }
    int par() const { return s->par; }
    int levelCount() const { return s->levelCount; }
    int starsCollected() const { return s->starsCollected; }
    int retries() const { return s->retries; }
    int retryCost() const { return s->retryCost; }
    const std::vector<std::string>& usedPowerUps() const { return s->usedPowerUps; }
    const std::vector<Achievement*>& achievementsEarned() const { return s->achievementsEarned; }

    // The flags of the shot loop.
    int touchCount() const { return s->touchCount; }
    bool finished() const { return s->finished; }
    bool passed() const { return s->passed; }
    bool ready() const { return s->ready; }
    bool zooming() const { return s->zooming; }
    bool undoing() const { return s->undoing; }
    bool paused() const { return s->paused; }
    bool inputEnabled() const { return s->inputEnabled; }
    bool buttonHitPending() const { return s->buttonHitPending; }
    bool fellOff() const { return s->fellOff; }
    bool coinsTouched() const { return s->coinsTouched; }
    bool pinching() const { return s->pinching; }
    bool rebuildingPhysics() const { return s->rebuildingPhysics; }
    bool magnetShield() const { return s->magnetShield; }
    bool antiSticky() const { return s->antiSticky; }
    bool antiSlip() const { return s->antiSlip; }
    /// The level is built: its HUD is there (the move counter, or the tutorial's text).
    bool loaded() const { return s->movesLabel != nullptr || s->tutorialLabel != nullptr; }
    /// A shot can be taken now: ready, not zooming, the bodies not being rebuilt.
    bool playable() const { return s->ready && !s->zooming && !s->rebuildingPhysics; }

    // The HUD.
    PauseLayer* pauseLayer() const { return s->pauseLayer; }
    engine::Label* movesLabel() const { return s->movesLabel; }
    engine::Label* tutorialLabel() const { return s->tutorialLabel; }
    engine::MenuItemSprite* retryButton() const { return s->retryButton; }
    engine::Sprite* retryBubble() const { return s->retryBubble; }
    engine::Sprite* powerUpHintBubble() const { return s->powerUpHintBubble; }
    engine::Menu* powerUpMenu() const { return s->powerUpMenu; }
    float powerUpButtonWidth() const { return s->powerUpButtonWidth; }

    /// Puts the level into the state a test or a run of the solver starts from: a power-up in
    /// force, the pass state, a recorded shot, a result. The view itself changes nothing.
    class Setup {
    public:
        explicit Setup(GameScene* scene) : s(scene) {}

        void setAntiSticky(bool on) { s->antiSticky = on; }
        void setAntiSlip(bool on) { s->antiSlip = on; }
        void setMagnetShield(bool on) { s->magnetShield = on; }
        void setPassed(bool on) { s->passed = on; }
        void setInputEnabled(bool on) { s->inputEnabled = on; }
        void setFellOff(bool on) { s->fellOff = on; }
        void setLevel(int level) { s->level = level; }
        void setResult(int par, int moves, int stars) {
            s->par = par;
            s->moves = moves;
            s->starsCollected = stars;
        }
        void setMishaps(bool coinsTouched, bool fellOff, int retries) {
            s->coinsTouched = coinsTouched;
            s->fellOff = fellOff;
            s->retries = retries;
        }
        /// A shot as the touch handler records it: the positions before it, one more move.
        void recordShot(bool passedGate) {
            CoinsPosition coins;
            coins.coin1 = s->coins.size() > 0 ? s->coins[0]->getPosition() : engine::Vec2::ZERO;
            coins.coin2 = s->coins.size() > 1 ? s->coins[1]->getPosition() : engine::Vec2::ZERO;
            coins.coin3 = s->coins.size() > 2 ? s->coins[2]->getPosition() : engine::Vec2::ZERO;
            s->coinsHistory.push_back(coins);
            GamePosition view;
            view.position = s->gameLayer->getPosition();
            view.scale = s->gameLayer->getScale();
            s->gameHistory.push_back(view);
            s->moves += 1;
            s->passed = passedGate;
        }
        /// Takes back the last recorded shot's positions.
        void dropLastRecord() {
            s->coinsHistory.pop_back();
            s->gameHistory.pop_back();
        }
        /// A coin of the level enters a fall-off zone during the running shot (the contact rule).
        void fallOff(size_t coin) { s->killCoin(s->coins.at(coin)); }
        /// The running shot of `coin` comes to rest as a wrong one (the verdict of the shot loop).
        void missAtRest(size_t coin) {
            s->shotCoin = s->coins.at(coin);
            s->passed = false;
            s->decideShot();
        }

    private:
        GameScene* s;
    };

private:
    const GameScene* s;
};
