#pragma once

#include <functional>
#include <string>
#include <vector>

#include "LevelPlay.h"

/// The level solver: plays levels through the real level scene and searches, over a grid of
/// shots a person can aim, the fewest shots that win.
namespace solver {

/// One shot of the grid as a person would describe it.
struct Move {
    int coin = 0;
    float angle = 0.f;  ///< degrees counter-clockwise from the screen's right
    float pull = 1.f;   ///< share of the longest pull
    levelplay::Shot shot() const { return levelplay::shotAt(coin, angle, pull); }
};

/// The shots tried from every lie: each coin, directions every `stepDegrees` round the full
/// circle, and each pull of `pulls`.
struct Grid {
    float stepDegrees = 4.f;
    std::vector<float> pulls{0.45f, 0.65f, 0.85f, 1.f};

    int directions() const { return static_cast<int>(360.f / stepDegrees + 0.5f); }
    int size() const { return 3 * directions() * static_cast<int>(pulls.size()); }
    Move move(int index) const;
    /// Index of the shot `dirSteps` directions and `pullSteps` pulls away from `index` on the
    /// same coin (directions wrap round), or -1 past the ends of the pulls.
    int neighbour(int index, int dirSteps, int pullSteps) const;
    /// Index of `move` on the grid (its direction and pull within a hair of a grid step), or -1.
    int indexOf(const Move& move) const;
    /// The shots one direction step and/or one pull step away from `index`: up to 8 (5 at the
    /// shortest and the longest pull).
    std::vector<int> neighbours(int index) const;
};

/// How forgiving one shot of a solution is: of its grid neighbours, how many reach the same
/// outcome when played in its place. For the last shot that is a win; for an earlier one, a lie
/// from which the plan still wins within its number of shots, with the next shot as it stands
/// or moved one grid step (the re-aim of a player who sees where the coins came to rest) and
/// the shots after it as they stand.
struct ShotRobustness {
    int same = 0;
    int neighbours = 0;
    float share() const { return neighbours > 0 ? static_cast<float>(same) / static_cast<float>(neighbours) : 0.f; }
};

/// The plans that try one grid neighbour in place of shot `shot` of a solution: any of them
/// winning counts the neighbour as reaching the same outcome.
struct NeighbourPlans {
    size_t shot = 0;
    std::vector<std::vector<Move>> plans;
};

/// For every shot of `moves` and each of its grid neighbours, the plans that play the neighbour
/// in its place (see `ShotRobustness`); empty when a shot lies off the grid.
std::vector<NeighbourPlans> neighbourPlans(const std::vector<Move>& moves, const Grid& grid);

/// What one shot did.
enum class Outcome {
    Win,        ///< the level was won
    Stand,      ///< the shot passed, the coins stay where they came to rest
    Wrong,      ///< the shot was undone (missed the gate or a coin fell off)
    Unsettled,  ///< no verdict within the frame bound
    NoShot,     ///< the shot could not be taken
};

struct Result {
    Outcome outcome = Outcome::NoShot;
    int stars = 0;
    std::vector<float> coins;  ///< x, y of each coin after a standing shot (game layer)
};

/// A level of the level file.
struct LevelRef {
    std::string world;
    int level = 0;
    std::string name;
    int par = 0;
    int stars = 0;  ///< stars the level holds
};

/// The search's answer for a level.
struct Solution {
    std::vector<Move> moves;    ///< empty when nothing won within the bound
    int stars = 0;              ///< stars collected on that winning run
    std::vector<ShotRobustness> robustness;  ///< for each of `moves`
    bool singleShotWin = false; ///< some single shot of the grid wins from the start
    int singleShotWins = 0;     ///< how many
    int shotsPlayed = 0;        ///< shots the search played
};

struct Options {
    std::string resourceDir;
    /// A folder whose LevelsConfig.json is played in place of the shipped one (empty: the
    /// shipped levels); the tracks and items still come from `resourceDir`.
    std::string levelsFolder;
    int jobs = 5;
    int maxShots = 4;
    int beam = 3;           ///< lies carried from one shot count to the next, by each of two rankings
    bool singleOnly = false;
    /// On a level of three stars, a win that leaves a star behind does not end the search: longer
    /// solutions are searched for one that collects them all (the shorter win is kept if none).
    bool allStars = false;
    Grid grid;
    bool progress = true;
    bool trace = false;     ///< every shot's outcome on the error stream
};

/// Reads the worlds and levels of `folder`/LevelsConfig.json; empty on error.
std::vector<LevelRef> readLevels(const std::string& folder, std::string* error);

/// The smallest share of `robustness` (0 when empty): how forgiving a solution's least
/// forgiving shot is.
float leastShare(const std::vector<ShotRobustness>& robustness);

/// Plays every neighbour plan of `moves` from the start of `level` (in worker processes) and
/// counts, for each shot, the neighbours whose plan still wins within as many shots. Empty when
/// `moves` itself does not win or a shot lies off the grid.
std::vector<ShotRobustness> robustness(const LevelRef& level, const Options& options, const std::vector<Move>& moves);

/// Searches `level`. `progress` gets a short text now and then.
Solution solve(const LevelRef& level, const Options& options,
               const std::function<void(const std::string&)>& progress);

/// Renders `level` at rest before the first shot on a `width` × `height` frame off-screen (EGL)
/// and writes it as a PNG to `path`; with `overview` the whole level as it first shows, before
/// the intro zooms in. False (with `error`) when it cannot.
bool render(const LevelRef& level, const Options& options, int width, int height, bool overview,
            const std::string& path, std::string* error);

/// Plays `moves` from the start of `level` and writes the coins' positions (game-layer points)
/// every third frame of each shot to `out`; false when a shot was not decided.
bool tracePaths(const LevelRef& level, const Options& options, const std::vector<Move>& moves, FILE* out);

/// Plays `moves` from the start of `level`: the number of shots after which it was won, or -1
/// when a shot did not stand or the level was not won by the last one; `stars` gets the stars.
int replay(const LevelRef& level, const Options& options, const std::vector<Move>& moves, int* stars);

}  // namespace solver
