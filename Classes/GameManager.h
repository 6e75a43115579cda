#pragma once

#include <string>

#include "GameMode.h"
#include "engine/base/Value.h"

/// The process-wide game-session state one screen hands to the next: the game mode, the
/// world and level, the back-end game, the opponent and the player's own side of it.
/// Created on first use (then reset) and never destroyed. Main thread only.
class GameManager {
public:
    /// The instance, created and reset on first use.
    static GameManager* getInstance();

    /// Mode 0, world "", game id -1, level 1, rematch id -1, not the final player, two empty maps.
    void reset();

    void setGameMode(GameMode mode) { _mode = mode; }
    GameMode getGameMode() const { return _mode; }
    /// Keeps a copy of the world name (null is taken as "").
    void setWorld(const char* world) { _world = world ? world : ""; }
    const std::string& getWorld() const { return _world; }
    /// The level; the level scene stores its 0-based index here.
    void setLevel(int level) { _level = level; }
    int getLevel() const { return _level; }
    /// The back end's game id (-1 = none); the back end's ids travel as doubles.
    void setGameId(double gameId) { _gameId = gameId; }
    double getGameId() const { return _gameId; }
    /// The opponent's user id for a rematch (-1 = no rematch).
    void setRematchId(int rematchId) { _rematchId = rematchId; }
    int getRematchId() const { return _rematchId; }
    /// True when the player answers a challenge whose opponent has already played.
    void setFinalPlayer(bool finalPlayer) { _finalPlayer = finalPlayer; }
    bool isFinalPlayer() const { return _finalPlayer; }
    /// The opponent's side of the back-end game (a copy is kept).
    void setOpponent(const engine::ValueMap& opponent) { _opponent = opponent; }
    const engine::ValueMap& getOpponent() const { return _opponent; }
    /// The player's own side of the back-end game (a copy is kept).
    void setMe(const engine::ValueMap& me) { _me = me; }
    const engine::ValueMap& getMe() const { return _me; }

    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

private:
    GameManager() = default;

    GameMode _mode = GameModeSingle;
    std::string _world;
    double _gameId = -1.0;
    int _level = 1;
    int _rematchId = -1;
    bool _finalPlayer = false;
    engine::ValueMap _opponent;
    engine::ValueMap _me;
};
