/*
 * Creates the shared session state on first use and returns every field to its starting value when
 * a caller asks for a reset.
 */
#include "GameManager.h"

GameManager* GameManager::getInstance() {
    static GameManager* instance = [] {
        auto* created = new GameManager();
        created->reset();
        return created;
    }();
    return instance;
}

void GameManager::reset() {
    _mode = GameModeSingle;
    _world.clear();
    _gameId = -1.0;
    _level = 1;
    _rematchId = -1;
    _finalPlayer = false;
    _opponent = engine::ValueMap();
    _me = engine::ValueMap();
}
