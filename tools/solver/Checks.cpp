// The solver's checks of a level beyond its search: random play (how often it is won and how
// often a coin falls off), how forgiving a stored run is to a player's hand, whether a stored run
// wins levels it was not made for, and where the stars lie at load.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "Helpers/Physics/PhysicsBodySprite.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "Solver.h"
#include "Stage.h"

using namespace engine;

namespace solver {

namespace {

/// Draws of one kept shot after which a sequence gives up (a lie from which hardly any shot
/// stands).
constexpr int kDrawsPerShot = 150;
/// Sequences a worker plays in one batch of the sampling.
constexpr int kSequencesPerWorker = 20;
/// Plays of one nudged shot's re-aims after which it counts as lost.
constexpr int kReaimBudget = 300;
/// The hand of a player: how far the aim and the pull of a shot stray.
constexpr float kNudgeDegrees = 1.f;
constexpr float kNudgePull = 0.05f;
/// A star lies under something when its body (radius 0.4 of its width), anywhere on its bob
/// (10 points up), comes this close (points) to a coin's body or an item's picture.
constexpr float kStarBob = 10.f;
constexpr float kStarRoom = 2.f;

/// A seed of its own for every level and sequence, the same on every run: taken from the level's
/// world and name, not its place, so that putting a world's levels in a new order leaves each
/// level's random play (and its difficulty figure) as it was measured.
uint32_t sequenceSeed(const LevelRef& level, int sequence) {
    uint32_t h = 2166136261u;
    for (char c : level.world) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    h = (h ^ 0x1fu) * 16777619u;
    for (char c : level.name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h ^ (static_cast<uint32_t>(sequence) * 2654435761u);
}

/// The grid shots that a player who aims between the coins may take from the lie of `coins`:
/// those whose straight way from the shot coin's centre passes between the other two coins with
/// a coin's width to spare at either end; the whole grid when no coin has such a way.
std::vector<int> gateShots(const Grid& grid, const std::vector<Coin*>& coins) {
    std::vector<int> out;
    const int directions = grid.directions();
    const int pulls = static_cast<int>(grid.pulls.size());
    for (int x = 0; x < 3 && coins.size() == 3; ++x) {
        const Vec2 p = coins[static_cast<size_t>(x)]->getPosition();
        const Vec2 a = coins[static_cast<size_t>((x + 1) % 3)]->getPosition();
        const Vec2 b = coins[static_cast<size_t>((x + 2) % 3)]->getPosition();
        const float width = coins[static_cast<size_t>(x)]->getContentSize().width * 0.96f;
        for (int d = 0; d < directions; ++d) {
            const double r = static_cast<double>(d) * static_cast<double>(grid.stepDegrees) * 3.14159265358979323846 / 180.0;
            const Vec2 u(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
            // Where the way crosses the line through the two coins: a + (b - a) * t, s ahead.
            const Vec2 ab = b - a;
            const float denominator = u.x * ab.y - u.y * ab.x;
            if (std::fabs(denominator) < 1e-6f) continue;
            const Vec2 ap = a - p;
            const float ahead = (ap.x * ab.y - ap.y * ab.x) / denominator;
            const float t = (ap.x * u.y - ap.y * u.x) / denominator;
            const float room = width / std::max(ab.length(), 1e-3f);
            if (ahead <= 0.f || t < room || t > 1.f - room) continue;
            for (int k = 0; k < pulls; ++k) out.push_back((x * directions + d) * pulls + k);
        }
    }
    if (out.empty()) {
        for (int i = 0; i < grid.size(); ++i) out.push_back(i);
    }
    return out;
}

/// One sequence of random play from the start of the open level: a grid shot drawn at random from
/// each lie, an undone one drawn again, until `length` shots stood or one won.
struct SequenceResult {
    bool won = false;
    int shots = 0;
    int fellOff = 0;
};

SequenceResult playSequence(Stage& stage, const Options& options, int length, uint32_t seed) {
    SequenceResult out;
    std::mt19937 random(seed);
    for (int kept = 0; kept < length; ++kept) {
        const std::vector<int> aimed = gateShots(options.grid, stage.access()->coins());
        std::uniform_int_distribution<size_t> pick(0, aimed.size() - 1);
        bool stood = false;
        for (int draw = 0; draw < kDrawsPerShot && !stood; ++draw) {
            const Move move = options.grid.move(aimed[pick(random)]);
            const Result r = stage.play(move);
            if (options.trace)
                fprintf(stderr, "  random play: coin %d %.1f deg pull %.2f -> %d%s\n", move.coin, move.angle, move.pull,
                        static_cast<int>(r.outcome), r.fellOff ? " (a coin fell off)" : "");
            ++out.shots;
            if (r.fellOff) ++out.fellOff;
            if (r.outcome == Outcome::Win) {
                out.won = true;
                return out;
            }
            if (r.outcome == Outcome::Unsettled) return out;
            stood = r.outcome == Outcome::Stand;
        }
        if (!stood) return out;
    }
    return out;
}

/// The moves one grid step from `move` (8, or 5 at the ends of the pulls), or none when `move`
/// lies off the grid.
std::vector<Move> gridNeighbours(const Grid& grid, const Move& move) {
    std::vector<Move> out;
    const int index = grid.indexOf(move);
    if (index < 0) return out;
    for (int n : grid.neighbours(index)) out.push_back(grid.move(n));
    return out;
}

/// From the lie after `prefix` (every shot of which stands), whether the stored shots from
/// `next` on, each as stored or re-aimed by one grid step, win: depth first, the stored shot
/// first. `budget` counts the shots played and ends the search at zero.
bool reaimedWins(Stage& stage, const Options& options, const std::vector<Move>& stored, std::vector<Move> prefix,
                 size_t next, int* budget) {
    if (next >= stored.size()) return false;
    std::vector<Move> tries{stored[next]};
    for (const Move& m : gridNeighbours(options.grid, stored[next])) tries.push_back(m);
    bool open = false;
    for (const Move& m : tries) {
        if (*budget <= 0) return false;
        if (!open && !stage.open(prefix)) return false;
        open = true;
        --*budget;
        const Result r = stage.play(m);
        if (r.outcome == Outcome::Win) return true;
        if (r.outcome != Outcome::Stand) continue;  // undone: the stage stands at the same lie
        open = false;
        prefix.push_back(m);
        if (reaimedWins(stage, options, stored, prefix, next + 1, budget)) return true;
        prefix.pop_back();
    }
    return false;
}

/// Whether `moves` with shot `k` replaced by `nudged` still wins within as many shots.
bool nudgedWins(Stage& stage, const Options& options, const std::vector<Move>& moves, size_t k, const Move& nudged) {
    std::vector<Move> prefix(moves.begin(), moves.begin() + static_cast<long>(k));
    if (!stage.open(prefix)) return false;
    const Result r = stage.play(nudged);
    if (r.outcome == Outcome::Win) return true;
    if (r.outcome != Outcome::Stand) return false;
    prefix.push_back(nudged);
    int budget = kReaimBudget;
    return reaimedWins(stage, options, moves, prefix, k + 1, &budget);
}

float wrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.f);
    return d < 0.f ? d + 360.f : d;
}

/// What the table calls an item.
std::string kindOf(PhysicsBodySprite* item) {
    switch (item->getType()) {
        case PhysicsBodySprite::kTypeBounce: return "a bouncy item";
        case PhysicsBodySprite::kTypeSticky: return "a sticky item";
        case PhysicsBodySprite::kTypeSlippery: return "a slippery item";
        case PhysicsBodySprite::kTypeAttract: return "a magnet";
        case PhysicsBodySprite::kTypeCollect: return "another star";
        default: return item->getName().empty() ? std::string("a static item") : "the " + item->getName();
    }
}

/// Runs `work(out)` in one worker process and hands its output to `collect`.
void inOneWorker(const Options& options, const std::function<void(FILE*)>& work,
                 const std::function<void(std::istream&)>& collect) {
    inWorkers(1, options, [&](size_t, FILE* out) { work(out); }, [&](size_t, std::istream& in) { collect(in); });
}

}  // namespace

double Sampling::winShare() const {
    return sequences > 0 ? static_cast<double>(wins) / static_cast<double>(sequences) : 0.0;
}

double Sampling::fallOffShare() const {
    return shots > 0 ? static_cast<double>(fellOff) / static_cast<double>(shots) : 0.0;
}

double difficulty(const Sampling& sampling, float leastForgiving) {
    // Half a win more and one sequence more keep a level that random play never won finite and
    // ranked by how many sequences it took.
    const double share = (static_cast<double>(sampling.wins) + 0.5) / (static_cast<double>(sampling.sequences) + 1.0);
    return -std::log10(share) + (1.0 - static_cast<double>(std::clamp(leastForgiving, 0.f, 1.f)));
}

Sampling sample(const LevelRef& level, const Options& options, int length, int maxSequences, int wantedWins,
                const std::function<void(const Sampling&)>& progress) {
    Sampling total;
    total.length = length;
    const int perBatch = std::max(1, options.jobs) * kSequencesPerWorker;
    while (total.sequences < maxSequences && total.wins < wantedWins) {
        const int first = total.sequences;
        const int count = std::min(perBatch, maxSequences - first);
        const size_t workers = static_cast<size_t>((count + kSequencesPerWorker - 1) / kSequencesPerWorker);
        auto work = [&](size_t w, FILE* out) {
            Stage stage(level, options);
            const int from = first + static_cast<int>(w) * kSequencesPerWorker;
            const int to = std::min(first + count, from + kSequencesPerWorker);
            for (int s = from; s < to; ++s) {
                SequenceResult r;
                if (stage.open({})) r = playSequence(stage, options, length, sequenceSeed(level, s));
                fprintf(out, "%d %d %d\n", r.won ? 1 : 0, r.shots, r.fellOff);
            }
            fflush(out);
        };
        auto collect = [&](size_t, std::istream& in) {
            int won = 0, shots = 0, fell = 0;
            while (in >> won >> shots >> fell) {
                ++total.sequences;
                total.wins += won;
                total.shots += shots;
                total.fellOff += fell;
            }
        };
        inWorkers(workers, options, work, collect);
        if (total.sequences == first) break;  // the workers played nothing
        if (progress) progress(total);
    }
    return total;
}

std::vector<Move> nudges(const Move& move) {
    std::vector<Move> out;
    for (float dp : {-kNudgePull, 0.f, kNudgePull}) {
        for (float dd : {-kNudgeDegrees, 0.f, kNudgeDegrees}) {
            if (dp == 0.f && dd == 0.f) continue;
            const float pull = move.pull + dp;
            // A pull past the longest is the longest pull: the shot itself or a nudge already in.
            if (pull > 1.f + 1e-4f) continue;
            out.push_back(Move{move.coin, wrapDegrees(move.angle + dd), std::max(0.05f, pull)});
        }
    }
    return out;
}

std::vector<ShotRobustness> forgiveness(const LevelRef& level, const Options& options, const std::vector<Move>& moves) {
    if (moves.empty()) return {};
    struct Job {
        size_t shot;
        Move nudged;
    };
    std::vector<Job> jobs;
    for (size_t k = 0; k < moves.size(); ++k) {
        for (const Move& m : nudges(moves[k])) jobs.push_back(Job{k, m});
    }
    std::vector<ShotRobustness> out(moves.size());
    for (const Job& j : jobs) ++out[j.shot].neighbours;
    auto work = [&](size_t i, FILE* out) {
        Stage stage(level, options);
        fprintf(out, "%d\n", nudgedWins(stage, options, moves, jobs[i].shot, jobs[i].nudged) ? 1 : 0);
        fflush(out);
    };
    auto collect = [&](size_t i, std::istream& in) {
        int won = 0;
        if (in >> won && won) ++out[jobs[i].shot].same;
    };
    inWorkers(jobs.size(), options, work, collect);
    return out;
}

bool fullyForgiving(const std::vector<ShotRobustness>& shots) {
    if (shots.empty()) return false;
    return std::all_of(shots.begin(), shots.end(),
                       [](const ShotRobustness& r) { return r.neighbours > 0 && r.same == r.neighbours; });
}

Move mirrored(const Move& move) { return Move{move.coin, wrapDegrees(180.f - move.angle), move.pull}; }

std::vector<CrossWin> crossReplay(const std::vector<LevelRef>& levels, const std::vector<StoredRun>& runs,
                                  const Options& options, const std::function<bool(const LevelRef&)>& named) {
    struct Pair {
        size_t run;
        size_t level;
        bool mirror;
    };
    std::vector<Pair> pairs;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (size_t l = 0; l < levels.size(); ++l) {
            const LevelRef& own = runs[r].level;
            if (own.world == levels[l].world && own.level == levels[l].level) continue;
            if (!named(own) && !named(levels[l])) continue;
            for (bool mirror : {false, true}) pairs.push_back(Pair{r, l, mirror});
        }
    }
    constexpr size_t kPairsPerWorker = 12;
    std::vector<CrossWin> wins;
    const size_t workers = (pairs.size() + kPairsPerWorker - 1) / kPairsPerWorker;
    auto work = [&](size_t w, FILE* out) {
        for (size_t p = w * kPairsPerWorker; p < std::min(pairs.size(), (w + 1) * kPairsPerWorker); ++p) {
            std::vector<Move> moves = runs[pairs[p].run].moves;
            if (pairs[p].mirror) std::transform(moves.begin(), moves.end(), moves.begin(), mirrored);
            Stage stage(levels[pairs[p].level], options);
            fprintf(out, "%zu %d\n", p, copiedRunWins(stage, moves));
        }
        fflush(out);
    };
    auto collect = [&](size_t, std::istream& in) {
        size_t p = 0;
        int shots = 0;
        while (in >> p >> shots) {
            if (p < pairs.size() && shots > 0)
                wins.push_back(CrossWin{pairs[p].run, pairs[p].level, pairs[p].mirror, shots});
        }
    };
    inWorkers(workers, options, work, collect);
    std::sort(wins.begin(), wins.end(), [](const CrossWin& a, const CrossWin& b) {
        return a.run != b.run ? a.run < b.run : a.level != b.level ? a.level < b.level : a.mirrored < b.mirrored;
    });
    return wins;
}

int copiedRunWins(Stage& stage, const std::vector<Move>& moves) {
    if (!stage.open({})) return 0;
    for (size_t i = 0; i < moves.size(); ++i) {
        const Result r = stage.play(moves[i]);
        if (r.outcome == Outcome::Win) return static_cast<int>(i + 1);
        if (r.outcome == Outcome::Unsettled) return 0;
    }
    return 0;
}

bool StarCheck::ok() const { return stars > 0 && collectedAtLoad == 0 && covered.empty(); }

StarCheck checkStars(const LevelRef& level, const Options& options) {
    StarCheck check;
    auto work = [&](FILE* out) {
        Stage stage(level, options);
        // Where everything lies as the level is placed, before the intro builds the bodies (a
        // star that a coin touches is collected then and flies off).
        if (!stage.open({}, 1)) {
            fprintf(out, "fail %s\n", stage.failure().c_str());
            return;
        }
        const GameSceneView* a = stage.access();
        for (PhysicsBodySprite* star : a->items()) {
            if (star->getType() != PhysicsBodySprite::kTypeCollect) continue;
            fprintf(out, "star\n");
            const Vec2 low = star->getPosition();
            const Vec2 high = low + Vec2(0.f, kStarBob);
            const float radius = star->getContentSize().width * 0.4f;
            // The nearest point of the star's bob to `p`.
            auto nearest = [&](const Vec2& p) { return Vec2(low.x, std::clamp(p.y, low.y, high.y)); };
            for (size_t c = 0; c < a->coins().size(); ++c) {
                const Coin* coin = a->coins()[c];
                const float coinRadius = coin->getContentSize().width * 0.48f;
                if (nearest(coin->getPosition()).distance(coin->getPosition()) < radius + coinRadius + kStarRoom)
                    fprintf(out, "covered coin %zu\n", c);
            }
            Rect starBox(low.x - radius - kStarRoom, low.y - radius - kStarRoom, 2.f * (radius + kStarRoom),
                         2.f * (radius + kStarRoom) + kStarBob);
            for (PhysicsBodySprite* item : a->items()) {
                if (item == star) continue;
                if (starBox.intersectsRect(item->getBoundingBox())) fprintf(out, "covered %s\n", kindOf(item).c_str());
            }
            if (a->hole()) {
                const Vec2 at = a->hole()->getParent()->getPosition();
                const Size size = a->hole()->getContentSize();
                if (starBox.intersectsRect(Rect(at.x - size.width * 0.5f, at.y - size.height * 0.5f, size.width, size.height)))
                    fprintf(out, "covered the button\n");
            }
        }
        if (!stage.playUntilReady()) {
            fprintf(out, "fail the level never got ready\n");
            return;
        }
        fprintf(out, "collected %d\n", a->starsCollected());
        fflush(out);
    };
    auto collect = [&](std::istream& in) {
        std::string word;
        while (in >> word) {
            std::string rest;
            std::getline(in, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            if (word == "collected") {
                check.collectedAtLoad = std::atoi(rest.c_str());
            } else if (word == "star") {
                ++check.stars;
            } else if (word == "covered") {
                check.covered.push_back("a star under " + rest);
            } else if (word == "fail") {
                check.covered.push_back("the level does not open: " + rest);
            }
        }
    };
    inOneWorker(options, work, collect);
    return check;
}

}  // namespace solver
