#pragma once

/// The kind of game about to be or being played; stored as an int.
enum GameMode {
    GameModeSingle = 0,    ///< a game alone
    GameModeVersus = 1,    ///< a game against an opponent (random, accepted challenge or rematch)
    GameModeTutorial = 2,  ///< the tutorial level
};
