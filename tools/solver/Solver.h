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
    bool fellOff = false;      ///< a coin touched a fall-off zone during the shot
    std::vector<float> coins;  ///< x, y of each coin after a standing shot (game layer)
};

/// A winning plan of the search with how forgiving its shots are.
struct Candidate {
    std::vector<Move> moves;
    int stars = -1;
    std::vector<ShotRobustness> robustness;
    std::vector<ShotRobustness> hand;  ///< to a player's hand (`forgiveness`), once measured
};

/// Whether `a` is the better of two wins of the same length on a level of `levelStars` stars:
/// one that every nudge of a player's hand still wins (a run one loses fails the levels' checks,
/// whatever it collects); then, on a level of three, one that collects them all; then a more
/// forgiving least forgiving shot, then more stars, then more forgiving shots in all.
bool better(const Candidate& a, const Candidate& b, int levelStars);

/// A level of the level file.
struct LevelRef {
    std::string world;
    int level = 0;
    std::string name;
    int par = 0;
    int stars = 0;  ///< stars the level holds
    std::string path;  ///< the track's name
};

/// The search's answer for a level.
struct Solution {
    std::vector<Move> moves;    ///< empty when nothing won within the bound
    int stars = 0;              ///< stars collected on that winning run
    std::vector<ShotRobustness> robustness;  ///< for each of `moves`
    std::vector<ShotRobustness> hand;        ///< for each of `moves`: to a player's hand (`forgiveness`)
    int fewest = 0;             ///< the fewest shots of a win found (`moves` may take one more)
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

/// What random play shows of a level: from each lie a shot drawn at random from the grid shots
/// whose straight way passes between the other two coins, an undone one drawn again (a player
/// who aims between the coins and otherwise anywhere), over sequences of `length` shots that
/// stand or win.
struct Sampling {
    int length = 0;     ///< shots that stood or won in a full sequence (the level's par)
    int sequences = 0;  ///< sequences played
    int wins = 0;       ///< of them, sequences that won
    int shots = 0;      ///< shots played in all, undone ones included
    int fellOff = 0;    ///< of them, shots in which a coin touched a fall-off zone
    /// The share of sequences that won.
    double winShare() const;
    /// The share of all shots played in which a coin fell off.
    double fallOffShare() const;
};

/// Plays sequences of random play from the start of `level` (in worker processes, a batch at a
/// time) until `wantedWins` of them won or `maxSequences` were played; every sequence has a seed
/// of its own, so the answer is the same on every run. `progress` sees the total after each batch.
Sampling sample(const LevelRef& level, const Options& options, int length, int maxSequences, int wantedWins,
                const std::function<void(const Sampling&)>& progress = nullptr);

/// The level's difficulty figure: how unlikely random play of par length is to win (minus the
/// tenth logarithm of its win share, with half a win added so that a level never won stays
/// finite), plus how little room the best run leaves (one minus the share of its least forgiving
/// shot's grid neighbours that still win). Larger is harder; each point is ten times fewer wins.
double difficulty(const Sampling& sampling, float leastForgiving);

/// The nudges of `move` that a player's hand makes: its aim moved by up to 1 degree either way
/// and its pull by up to 0.05 either way, never past the longest pull; the shot itself left
/// out. Eight, or five at the longest pull.
std::vector<Move> nudges(const Move& move);

/// How forgiving each shot of `moves` is to a player's hand: of its nudges, how many still win
/// within as many shots, every shot after it played as stored or re-aimed by one grid step (as a
/// player who sees where the coins came to rest would). Empty when `moves` is.
std::vector<ShotRobustness> forgiveness(const LevelRef& level, const Options& options, const std::vector<Move>& moves);

/// Whether every nudge of every shot still wins (false for no shots).
bool fullyForgiving(const std::vector<ShotRobustness>& shots);

/// `move` mirrored left to right on the screen.
Move mirrored(const Move& move);

/// A run stored for a level.
struct StoredRun {
    LevelRef level;
    std::vector<Move> moves;
};

/// A stored run that won a level it was not made for.
struct CrossWin {
    size_t run = 0;        ///< index in the runs
    size_t level = 0;      ///< index in the levels
    bool mirrored = false; ///< the run mirrored left to right
    int shots = 0;         ///< the shot that won
};

/// Plays every run of `runs`, as stored and mirrored, on every level of `levels` but its own,
/// shot after shot as a player copying it would (an undone shot is followed by the next), for
/// every pair whose run or level `named` accepts; the pairs in which the level was won.
std::vector<CrossWin> crossReplay(const std::vector<LevelRef>& levels, const std::vector<StoredRun>& runs,
                                  const Options& options, const std::function<bool(const LevelRef&)>& named);

class Stage;
/// Opens `stage` and plays `moves` one after the other, undone ones included: the number of
/// the shot that won, or 0.
int copiedRunWins(Stage& stage, const std::vector<Move>& moves);

/// Where the stars of a level lie at load.
struct StarCheck {
    int stars = 0;            ///< stars the level holds
    int collectedAtLoad = 0;  ///< stars collected before the first shot
    std::vector<std::string> covered;  ///< each star that lies under a coin, an item or the button
    /// At least one star, none collected or covered at load.
    bool ok() const;
};

/// Opens `level` (in a worker process) and checks its stars at rest before the first shot.
StarCheck checkStars(const LevelRef& level, const Options& options);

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
