#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "Helpers/BaseSceneLayer.h"
#include "Scenes/CoinsPosition.h"
#include "Scenes/GamePosition.h"
#include "Scenes/Layers/BonusScore.h"
#include "engine/base/Geometry.h"
#include "engine/events/EventKeyboard.h"

namespace engine {
class ClippingNode;
class Event;
class EventListenerPhysicsContact;
class Label;
class Layer;
class Menu;
class MenuItemSprite;
class Node;
class PhysicsBody;
class PhysicsContact;
class PhysicsContactPostSolve;
class PhysicsWorld;
class Ref;
class RenderTexture;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class Achievement;
class BackgroundLayer;
class Coin;
class Hole;
class PauseLayer;
class PhysicsBodySprite;
class Track;

/// The screen on which a level is played: the root layer of a physics scene. It reads the
/// level from "LevelsConfig.json", lays out the track, the goal button, the items and the three
/// coins in one game layer that the camera scales and moves, and drives the level's own physics
/// world: every frame `tick` steps it three times by a third of the frame, tests whether the
/// shot coin has passed between the other two, decides the shot once every coin rests and
/// moves the camera. Touches aim and shoot a coin, pan and pinch the view; contacts apply the
/// obstacles' rules; a missed shot or a coin off the track is undone behind a white flash.
/// Positions are in points; the game layer's positions are its own space, "screen" points are
/// the scene's world space. Main thread only; the physics contacts run inside `tick`.
class GameScene : public BaseSceneLayer {
public:
    /// Z-orders of the scene's layers.
    static constexpr int kZHud = 10000;
    static constexpr int kZUndoFlash = 10001;
    static constexpr int kZPause = 19999;
    static constexpr int kZOverlay = 20000;
    /// Tag of the white undo flash, a child of the scene layer.
    static constexpr int kUndoFlashTag = 1774;
    /// Action tag of the goal button's bump.
    static constexpr int kButtonBumpTag = 25;
    /// Action tag of an automatic undo that waits on the scene (after a miss or a fall-off).
    static constexpr int kWaitingUndoTag = 1775;

    /// A new physics scene (autoreleased; gravity zero, no debug drawing) holding a fresh level
    /// layer for `world` (the name as the level file writes it) and the 0-based `level`.
    static engine::Scene* createScene(const char* world, int level);
    /// A new level layer (autoreleased), or null when the engine layer cannot be set up.
    static GameScene* create(const char* world, int level);
    /// Frees the earned achievements and releases the snapshot and the held play objects.
    ~GameScene() override;

    /// The node's own step, then the scene's physics world is switched to manual stepping.
    void onEnter() override;
    /// The base layer's step, then the back key is bound and `loadGame` runs on the next frame.
    void onEnterTransitionDidFinish() override;
    /// The base layer's step; stops `tick`, unloads the level's effects, removes the listeners.
    void onExit() override;

    /// The all-at-once touch handlers: select and aim a coin, shoot it, pan and pinch.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    /// Ends the gesture exactly as a lift does (a cancelled aim still shoots).
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    /// Sets the start values, the backdrop of `world` and the "Loading..." text; false only
    /// when the engine layer cannot be set up. `world` null is taken as "".
    virtual bool init(const char* world, int level);
    using BaseSceneLayer::init;
    /// One frame of play: items, three physics steps of dt / 3 (s), the pass test, the verdict
    /// and the camera; does nothing while paused.
    virtual void tick(float dt);

    /// Preloads the level's sixteen effects once, on the first frame.
    void preloadAudio(float dt);
    /// Builds the level on the first frame after the entering transition (runs once).
    void loadGame(float dt);
    /// Back key (code 6) released: opens the pause when it is not shown. Every key is stopped.
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode, engine::Event* event) override;

    // Level file.
    /// Places the track of the level object `level` (its "path") in the game layer.
    void parseTrackItem(const rapidjson::Value& level);
    /// Places the goal button of the "hole" object inside its inverted clip.
    void parseHoleItem(const rapidjson::Value& hole);
    void parseBounceItem(const rapidjson::Value& item);
    void parseStickyItem(const rapidjson::Value& item);
    void parseSlipperyItem(const rapidjson::Value& item);
    void parseStaticItem(const rapidjson::Value& item);
    void parseAttractItem(const rapidjson::Value& item);
    void parseCollectItem(const rapidjson::Value& item);
    /// Places one coin of the stored skin ("kUDSelectedCoin", default "coin_pence").
    void parseCoinItem(const rapidjson::Value& coin);

    // Shot loop, zoom and camera.
    /// The intro: the loading text fades out, the level fades in, then the zoom to 1.0.
    void startAnimation();
    void didWaitForIntro();
    /// Animated: scales the game layer to `scale` over 0.5 s, then rebuilds the bodies and
    /// allows aiming. At once: removes the bodies (when the track has some) and sets the scale.
    void zoom(float scale, bool animated);
    void didZoom();
    /// Rebuilds every body at the game layer's scale when it changed or `force` is set.
    void updatePhysicsObjects(bool force);
    /// Removes every shape of the track, the button, the coins and the items.
    void clearPhysicsObjects();
    /// Depth order of the coins and the items by their height on the track.
    void updateZOrders();
    void updateCoinsZOrders();
    /// Local z-order for a game-layer y: 700 at 0 down to 200 at the track's height.
    int getZOrderForYPosition(int y);
    bool getCoinsAreMoving();
    /// Starts watching the coins come to rest: a shot was taken or an undo ended.
    void startSettling();
    /// True once the coins count as at rest, `dt` (s) after the last call: every coin rests by
    /// its speed, or no coin has moved more than a point over a second and a half (coins held
    /// against an obstacle by a magnet keep a speed for ever), or twenty seconds have passed.
    bool coinsSettled(float dt);
    /// True when every coin's centre lies on the screen (edges included).
    bool getCoinsAreVisisble();
    /// The mean of the coins' centres in screen points (the screen centre without coins).
    engine::Vec2 getCenterCoinPoint();

    // Undo.
    /// Takes the last shot back behind a white flash; nothing while an undo runs or once won.
    void undo();
    void didAnimUndo();
    void didFinishUndo();

    // Contacts.
    /// Decides, pair by pair, whether two shapes collide and applies the obstacles' rules.
    bool onContactBegin(engine::PhysicsContact& contact);
    /// Impact sounds, the magnets' release and the obstacles' markers when a contact ends.
    void onContactSeperate(engine::PhysicsContact& contact);
    void onContactPostSolve(engine::PhysicsContact& contact, const engine::PhysicsContactPostSolve& solve);
    /// A coin strikes the goal button: bump, and the win or a pending hit when hard enough.
    void handleBuzzerBody(engine::PhysicsBody*& body);
    void handleCollectBody(engine::PhysicsBody*& body);
    /// A coin enters (`attract`) or leaves a magnet field.
    void handleMagnetBody(engine::PhysicsBody*& field, engine::PhysicsBody*& coin, bool attract);
    /// Coin velocity × 2.4 unless the anti-slip power-up is in force.
    void handleSlipperyBody(engine::PhysicsBody*& body);
    /// Coin velocity × 0.2 unless the anti-sticky power-up is in force.
    void handleStickyBody(engine::PhysicsBody*& body);
    /// Ends the quiet period that follows a rebuild of the bodies.
    void didFinishUpdatePhysics();

    // HUD.
    /// The retry button: buys back the last shot for `retryCost` chips when the store holds them.
    void didClickUndo(engine::Ref* sender);
    /// The power-ups button: unfolds or folds the level's power-up buttons.
    void didClickPowerUps();
    /// A power-up button: that power-up is in force for the rest of the level (one is used).
    void didClickPowerUp(engine::Ref* sender);
    /// The tutorial's SKIP: marks the tutorial finished and opens the log-in screen.
    void didClickSkipTutorial();
    /// The tutorial's RETRY: the coins and the camera go back to before the first shot.
    void didClickRetryTutorial();
    /// Fills `achievementsEarned` with the achievements first earned in this level (versus only).
    void checkAchievements();

    // Pause and level end.
    /// Pauses the level under the pause layer; `sender` is null for the back key.
    void didClickPause(engine::Ref* sender);
    void didClickResume();
    /// The level is won: input off, the level frozen under a blurred picture, the score handed
    /// to the score overlay (the tutorial's end overlay in the tutorial). Once per level.
    void didScore();

    const std::string& getWorld() const { return world; }
    int getLevel() const { return level; }

    /// The sixteen effects the level preloads on entry and unloads on exit.
    static const std::vector<std::string>& getLevelEffects();

protected:
    GameScene() = default;
    friend class GameSceneView;

    /// Reads and walks the level file and places the level; collects its power-ups.
    void loadLevel(std::vector<std::string>& powerUps);
    /// Takes every placed object off the game layer again (a level that cannot be played).
    void removeLevelObjects();
    /// The HUD over the level: retry, pause, power-ups, moves and the tutorial's texts and buttons.
    void createHud(const std::vector<std::string>& powerUps);
    /// The HUD's steps, in the order `createHud` takes them: the retry and pause buttons in the
    /// HUD menu (returned); the retry bubble; the power-ups button (returned) and the menu the
    /// power-ups unfold into; one button per power-up of the level; the hint bubble at the
    /// power-ups; the hidden pause layer; the move counter (its title returned); the tutorial's
    /// own HUD in place of the others.
    engine::Menu* createHudButtons();
    void createRetryBubble();
    engine::MenuItemSprite* createPowerUpsButton(engine::Menu* hudMenu);
    void fillPowerUpMenu(const std::vector<std::string>& powerUps);
    void createPowerUpHintBubble(engine::MenuItemSprite* powerUpsButton);
    void createPauseLayer();
    engine::Label* createMovesCounter();
    void createTutorialHud(engine::Menu* hudMenu, engine::Label* movesTitle);
    /// The placement rule: fractions of the track's size to game-layer points.
    engine::Vec2 placedPosition(const rapidjson::Value& entry) const;
    /// Positions an item, adds it to the game layer and appends it to `items`.
    void addItem(PhysicsBodySprite* item, const rapidjson::Value& entry);
    /// The pass-between test of the running shot (game-layer points).
    void testPass();
    /// The verdict once every coin rests after a shot.
    void decideShot();
    /// True when the camera steps this frame while following the shot coin at `target`.
    bool cameraFollows(const engine::Vec2& target);
    void moveCamera(const engine::Vec2& target);
    /// The centre of `node` in screen points.
    engine::Vec2 screenCentreOf(const engine::Node* node) const;
    /// Kills a coin that entered a fall-off zone and schedules the undo.
    void killCoin(Coin* coin);
    /// Runs `undo` after `delay` seconds, unless another undo starts first and takes the shot
    /// back itself (a paid retry or the tutorial's RETRY pressed during the wait).
    void scheduleUndo(float delay);
    /// The scene's physics world (null before the scene holds this layer).
    engine::PhysicsWorld* physicsWorld() const;
    /// Draws the scene layer into `snapshot` and returns a blurred copy (autoreleased, scaled
    /// to cover the screen, centred); null without a snapshot.
    engine::Sprite* blurredSnapshot();

    // The data model.
    rapidjson::Document levelDocument;
    engine::Size visibleSize;
    std::vector<CoinsPosition> coinsHistory;
    std::vector<GamePosition> gameHistory;
    /// The level's coins in file order; each retained while listed.
    std::vector<Coin*> coins;
    /// Every obstacle, magnet and star in placing order; each retained while listed.
    std::vector<PhysicsBodySprite*> items;
    engine::Sprite* holeMask = nullptr;
    engine::ClippingNode* holeClip = nullptr;
    Hole* hole = nullptr;
    Coin* selectedCoin = nullptr;
    Coin* shotCoin = nullptr;
    engine::Layer* gameLayer = nullptr;
    Track* track = nullptr;
    int touchCount = 0;
    bool finished = false;
    bool buttonHitPending = false;
    bool inputEnabled = true;
    bool passed = true;
    bool zooming = true;
    bool cameraLatched = false;
    bool ready = false;
    bool pinching = false;
    bool aiming = false;
    bool panning = false;
    bool undoing = false;
    bool paused = false;
    bool magnetShield = false;
    bool antiSlip = false;
    bool antiSticky = false;
    bool rebuildingPhysics = false;
    bool fellOff = false;
    bool coinsTouched = false;
    bool stretchRearm = true;
    engine::Node* cameraNode = nullptr;
    engine::Vec2 panOffset;
    /// Start of the pass segment, in game-layer points (so that camera moves do not shift it).
    engine::Vec2 shotStart;
    engine::Vec2 aimCentre;
    engine::Vec2 touchStart;
    engine::Vec2 lastTouchLocation{-1.f, -1.f};
    float lastPinchDistance = -1.f;
    float physicsScale = 1.f;
    /// Time since `startSettling` and time the coins have kept still (s), and where they were
    /// when the still time began (game-layer points).
    float settleTime = 0.f;
    float stillTime = 0.f;
    std::vector<engine::Vec2> stillPositions;
    engine::Sprite* arrow = nullptr;
    engine::RenderTexture* snapshot = nullptr;
    BackgroundLayer* backdrop = nullptr;
    PauseLayer* pauseLayer = nullptr;
    int par = 0;
    int moves = 0;
    int starsCollected = 0;
    int retries = 0;
    int retryCost = 50;
    std::string world;
    int level = 0;
    int levelCount = 0;
    std::vector<Achievement*> achievementsEarned;
    std::vector<BonusScore> bonusScores;
    std::vector<std::string> usedPowerUps;
    engine::Sprite* retryBubble = nullptr;
    engine::Sprite* powerUpHintBubble = nullptr;
    engine::Label* movesLabel = nullptr;
    engine::Label* tutorialLabel = nullptr;
    engine::Label* loadingLabel = nullptr;
    engine::MenuItemSprite* retryButton = nullptr;
    engine::Menu* powerUpMenu = nullptr;
    float powerUpButtonWidth = 0.f;
    double lastHitCoinSoundTime = 0.0;
    double lastSlipperyTime = 0.0;
    double lastStickyTime = 0.0;
    engine::EventListenerPhysicsContact* contactListener = nullptr;
};
