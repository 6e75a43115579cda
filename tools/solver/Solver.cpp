#include "Solver.h"

#include <fcntl.h>
#include <rapidjson/document.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "GameMode.h"
#include "OffscreenDisplay.h"
#include "GameManager.h"
#include "Items/Coin.h"
#include "Items/Hole.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace solver {

namespace {

using levelplay::kReadyBound;
using levelplay::kShotBound;
/// The share of a solution's least forgiving shot from which the search takes it as it is: it
/// stops at the first lie that gives such a win (on a level of three stars, one that collects
/// them all) instead of trying the lies after it.
constexpr float kForgiving = 0.375f;
/// Wins of a lie whose plans are played with their neighbours, the most promising first.
constexpr size_t kCandidatesPerLie = 2;
/// Coins closer than this after two shots are counted as the same lie (points).
constexpr float kSameLie = 25.f;
/// A neighbour of a standing shot whose coins all come to rest within this of the shot's own
/// (points) leaves a lie that the next shot, re-aimed a little, can likely still use.
constexpr float kNearLie = 40.f;

/// One level scene played inside a worker process.
class Stage {
public:
    Stage(const LevelRef& level, const Options& options, const Size& frame = Size(720.f, 960.f))
        : _level(level), _resourceDir(options.resourceDir), _levelsFolder(options.levelsFolder), _frame(frame) {}
    ~Stage() { close(); }

    /// Opens the level and plays `prefix`; false when the level cannot be opened or a shot of
    /// the prefix did not stand.
    bool open(const std::vector<Move>& prefix, int introFrames = 0) {
        close();
        _engine = std::make_unique<TestEngine>(_frame);
        _dir = levelplay::makeTempDir();
        // The game takes the large pictures from 1536 pixels wide.
        levelplay::setUpEngine(_resourceDir, _dir, _frame.width >= 1536.f);
        if (!_levelsFolder.empty()) {
            std::string folder = std::filesystem::absolute(_levelsFolder).string();
            if (folder.back() != '/') folder += '/';
            FileUtils::getInstance()->setSearchPaths({folder, "PVResources"});
        }
        if (_prepare) _prepare();
        GameManager::getInstance()->setGameMode(GameModeSingle);
        Scene* physicsScene = GameScene::createScene(_level.world.c_str(), _level.level);
        if (!physicsScene) return fail("the level scene was not made");
        for (Node* child : physicsScene->getChildren()) {
            if (auto* layer = dynamic_cast<GameScene*>(child)) _scene = layer;
        }
        if (!_scene) return false;
        _scene->retain();
        _access = std::make_unique<GameSceneView>(_scene);
        _player = std::make_unique<levelplay::Player>(_access.get(), &_frames, &_input);
        Director::getInstance()->runWithScene(physicsScene);
        if (introFrames > 0) {
            _frames.step(introFrames);
            return true;
        }
        if (!_player->playUntilReady()) return fail("the level never got ready");
        if (_access->coins().size() != 3) return fail("the level has " + std::to_string(_access->coins().size()) + " coins");
        for (const Move& move : prefix) {
            if (play(move).outcome != Outcome::Stand) return fail("a shot of the way there did not stand");
        }
        return true;
    }

    /// Takes `move` from the present lie and plays it to its verdict and the next ready lie.
    /// After anything but a wrong shot the stage must be opened again.
    Result play(const Move& move) {
        Result result;
        const std::vector<Vec2> before = _player->coinPositions();
        if (!_player->shoot(move.shot())) return result;
        if (!_player->playUntilDecided(kShotBound)) {
            result.outcome = Outcome::Unsettled;
            return result;
        }
        if (_access->finished()) {
            result.outcome = Outcome::Win;
            result.stars = _access->starsCollected();
            return result;
        }
        if (!_player->playUntilReady(kReadyBound)) {
            result.outcome = Outcome::Unsettled;
            return result;
        }
        const std::vector<Vec2> after = _player->coinPositions();
        result.outcome = after == before ? Outcome::Wrong : Outcome::Stand;
        for (const Vec2& p : after) {
            result.coins.push_back(p.x);
            result.coins.push_back(p.y);
        }
        result.stars = _access->starsCollected();
        return result;
    }

    /// Runs after the engine is set up, before the level opens (the renderer goes in here).
    void setPrepare(std::function<void()> prepare) { _prepare = std::move(prepare); }
    /// Runs `frames` frames.
    void step(int frames) { _frames.step(frames); }

    /// Plays `move` like `play`, handing the positions of the coins (game layer) to `seen` on
    /// every frame until the verdict; true when the shot was decided.
    bool playWatched(const Move& move, const std::function<void(const std::vector<Vec2>&)>& seen) {
        if (!_player->shoot(move.shot())) return false;
        const bool decided = _frames.runUntil(
            [&] {
                seen(_player->coinPositions());
                return !_access->shotCoin() || _access->finished();
            },
            kShotBound);
        return decided && (_access->finished() || _player->playUntilReady(kReadyBound));
    }

    bool won() const { return _access && _access->finished(); }
    int stars() const { return _access ? _access->starsCollected() : 0; }

    /// The goal button's centre in the game layer.
    Vec2 buttonPosition() const {
        return _access && _access->hole() ? _access->hole()->getParent()->getPosition() : Vec2::ZERO;
    }

    /// Why the last `open` failed.
    const std::string& failure() const { return _failure; }

    void close() {
        if (!_engine) return;
        _player.reset();
        _access.reset();
        Director::getInstance()->resetForTests();
        if (_scene) _scene->release();
        _scene = nullptr;
        levelplay::tearDownEngine();
        std::error_code ignored;
        if (!_dir.empty()) std::filesystem::remove_all(_dir, ignored);
        _engine.reset();
    }

private:
    bool fail(const std::string& why) {
        _failure = why;
        return false;
    }

    std::string _failure;
    LevelRef _level;
    std::string _resourceDir;
    std::string _levelsFolder;
    Size _frame;
    std::function<void()> _prepare;
    std::string _dir;
    std::unique_ptr<TestEngine> _engine;
    FrameDriver _frames{levelplay::kFrame};
    InputInjector _input{&_frames};
    GameScene* _scene = nullptr;
    std::unique_ptr<GameSceneView> _access;
    std::unique_ptr<levelplay::Player> _player;
};

/// One piece of work for a worker: shots `indices` of the grid from the lie after `prefix`.
struct Task {
    std::vector<Move> prefix;
    std::vector<int> indices;
};

/// Runs in a worker process: plays the task and writes one line per shot to `out`.
void runTask(const LevelRef& level, const Options& options, const Task& task, FILE* out) {
    Stage stage(level, options);
    bool open = false;
    for (int index : task.indices) {
        if (!open && !stage.open(task.prefix)) {
            fprintf(out, "%d %d 0\n", index, static_cast<int>(Outcome::NoShot));
            if (options.trace) fprintf(stderr, "  cannot play: %s\n", stage.failure().c_str());
            continue;
        }
        if (!open) {
            const Vec2 button = stage.buttonPosition();
            fprintf(out, "button %.3f %.3f\n", button.x, button.y);
        }
        open = true;
        const Result r = stage.play(options.grid.move(index));
        fprintf(out, "%d %d %d", index, static_cast<int>(r.outcome), r.stars);
        for (float v : r.coins) fprintf(out, " %.3f", v);
        fprintf(out, "\n");
        if (options.trace) {
            const Move m = options.grid.move(index);
            fprintf(stderr, "  after %zu: coin %d %.1f deg pull %.2f -> %d (stars %d)\n", task.prefix.size(), m.coin,
                    m.angle, m.pull, static_cast<int>(r.outcome), r.stars);
        }
        if (r.outcome != Outcome::Wrong) open = false;
    }
    fflush(out);
}

/// Runs `work(i, out)` for every i below `count`, each in a worker process of its own writing to
/// a file of its own, at most `options.jobs` at a time; `collect(i, in)` reads that file in this
/// process once the worker has ended.
void inWorkers(size_t count, const Options& options, const std::function<void(size_t, FILE*)>& work,
               const std::function<void(size_t, std::istream&)>& collect) {
    const std::string dir = levelplay::makeTempDir();
    std::map<pid_t, size_t> running;
    size_t next = 0, done = 0;
    auto fileOf = [&dir](size_t i) { return dir + "task" + std::to_string(i) + ".txt"; };
    while (done < count) {
        while (next < count && static_cast<int>(running.size()) < std::max(1, options.jobs)) {
            const pid_t pid = fork();
            if (pid == 0) {
                // A worker ends with the solver, however the solver ends.
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (getppid() == 1) _exit(1);
                // The physics library warns on the error stream about hard contacts; the search
                // shows them only when it traces.
                if (!options.trace && !freopen("/dev/null", "w", stderr)) _exit(1);
                FILE* out = fopen(fileOf(next).c_str(), "w");
                if (out) {
                    work(next, out);
                    fclose(out);
                }
                _exit(0);
            }
            if (pid < 0) {
                perror("fork");
                break;
            }
            running[pid] = next++;
        }
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const size_t i = it->second;
        running.erase(it);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fprintf(stderr, "\npennivo_solver: a worker process failed (status %d)\n", status);
        ++done;
        std::ifstream in(fileOf(i));
        collect(i, in);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

/// Plays every task in worker processes, at most `options.jobs` at a time; results by task,
/// then by grid index.
std::vector<std::map<int, Result>> runTasks(const LevelRef& level, const Options& options,
                                            const std::vector<Task>& tasks,
                                            const std::function<void(int done, int total)>& onProgress,
                                            Vec2* button) {
    std::vector<std::map<int, Result>> results(tasks.size());
    int shotsDone = 0, shotsTotal = 0;
    for (const Task& t : tasks) shotsTotal += static_cast<int>(t.indices.size());
    auto work = [&](size_t i, FILE* out) { runTask(level, options, tasks[i], out); };
    auto collect = [&](size_t i, std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            if (line.rfind("button ", 0) == 0) {
                std::string word;
                fields >> word >> button->x >> button->y;
                continue;
            }
            int index = 0, outcome = 0;
            Result r;
            fields >> index >> outcome >> r.stars;
            r.outcome = static_cast<Outcome>(outcome);
            float v = 0.f;
            while (fields >> v) r.coins.push_back(v);
            results[i][index] = r;
        }
        shotsDone += static_cast<int>(tasks[i].indices.size());
        if (onProgress) onProgress(shotsDone, shotsTotal);
    };
    inWorkers(tasks.size(), options, work, collect);
    return results;
}

/// Plays `plan` from the start: the number of shots after which the level was won, or -1 when
/// a shot before did not stand or the last did not win.
int playPlan(Stage& stage, const std::vector<Move>& plan) {
    if (!stage.open({})) return -1;
    for (size_t i = 0; i < plan.size(); ++i) {
        const Result r = stage.play(plan[i]);
        if (r.outcome == Outcome::Win) return static_cast<int>(i + 1);
        if (r.outcome != Outcome::Stand) return -1;
    }
    return -1;
}

/// Plays every plan in worker processes, a few plans to a worker: for each, what `playPlan`
/// tells.
std::vector<int> playPlans(const LevelRef& level, const Options& options,
                           const std::vector<std::vector<Move>>& plans) {
    constexpr size_t kPlansPerWorker = 4;
    std::vector<int> answers(plans.size(), -1);
    const size_t workers = (plans.size() + kPlansPerWorker - 1) / kPlansPerWorker;
    auto work = [&](size_t w, FILE* out) {
        Stage stage(level, options);
        for (size_t p = w * kPlansPerWorker; p < std::min(plans.size(), (w + 1) * kPlansPerWorker); ++p)
            fprintf(out, "%zu %d\n", p, playPlan(stage, plans[p]));
        fflush(out);
    };
    auto collect = [&](size_t, std::istream& in) {
        size_t p = 0;
        int won = -1;
        while (in >> p >> won) {
            if (p < answers.size()) answers[p] = won;
        }
    };
    inWorkers(workers, options, work, collect);
    return answers;
}

/// Splits the whole grid from each lie into tasks of a few dozen shots.
std::vector<Task> gridTasks(const std::vector<std::vector<Move>>& lies, const Grid& grid) {
    constexpr int kChunk = 48;
    std::vector<Task> tasks;
    for (const auto& prefix : lies) {
        for (int start = 0; start < grid.size(); start += kChunk) {
            Task task;
            task.prefix = prefix;
            for (int i = start; i < std::min(grid.size(), start + kChunk); ++i) task.indices.push_back(i);
            tasks.push_back(task);
        }
    }
    return tasks;
}

/// How forgiving the last shot `index` of a lie is from the lie's results: its neighbours that win.
ShotRobustness lastShotRobustness(const std::map<int, Result>& results, const Grid& grid, int index) {
    ShotRobustness r;
    for (int n : grid.neighbours(index)) {
        ++r.neighbours;
        auto it = results.find(n);
        if (it != results.end() && it->second.outcome == Outcome::Win) ++r.same;
    }
    return r;
}

/// A winning plan of the search with how forgiving its shots are.
struct Candidate {
    std::vector<Move> moves;
    int stars = -1;
    std::vector<ShotRobustness> robustness;
};

/// Whether a win collects every star of a level of three stars (and so proves they can be).
bool allStars(const Candidate& c, int levelStars) { return levelStars >= 3 && c.stars >= levelStars; }

/// Whether `a` is the better of two wins of the same length on a level of `levelStars` stars: on
/// a level of three, one that collects them all; then a more forgiving least forgiving shot,
/// then more stars, then more forgiving shots in all.
bool better(const Candidate& a, const Candidate& b, int levelStars) {
    if (allStars(a, levelStars) != allStars(b, levelStars)) return allStars(a, levelStars);
    const float la = leastShare(a.robustness), lb = leastShare(b.robustness);
    if (la != lb) return la > lb;
    if (a.stars != b.stars) return a.stars > b.stars;
    float sa = 0.f, sb = 0.f;
    for (const ShotRobustness& r : a.robustness) sa += r.share();
    for (const ShotRobustness& r : b.robustness) sb += r.share();
    return sa > sb;
}

/// A lie reached by standing shots, for the next round of the search.
struct Lie {
    std::vector<Move> prefix;
    std::vector<float> coins;
    int stars = 0;
    float score = 0.f;           ///< smaller is more promising
    float forgivingScore = 0.f;  ///< the same, with the neighbours that leave nearly this lie
    /// One entry per shot of `prefix` (filled in once a win through it is played with neighbours).
    std::vector<ShotRobustness> robustness;
};

bool segmentsCross(const Vec2& p1, const Vec2& p2, const Vec2& q1, const Vec2& q2) {
    auto orient = [](const Vec2& a, const Vec2& b, const Vec2& c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    return orient(q1, q2, p1) * orient(q1, q2, p2) < 0.f && orient(p1, p2, q1) * orient(p1, p2, q2) < 0.f;
}

float distanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    const float l = ab.x * ab.x + ab.y * ab.y;
    const float t = l > 0.f ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l, 0.f, 1.f) : 0.f;
    return p.distance(a + ab * t);
}

/// How promising a lie looks for the next shot (smaller is better): best when some coin has a
/// straight way to the button that crosses between the other two without touching them, and
/// the shorter that way the better; otherwise by how near the nearest coin lies.
float openWayScore(const std::vector<float>& coins, const Vec2& button) {
    constexpr float kCoinClearance = 40.f;
    float best = 1e9f, nearest = 1e9f;
    for (int x = 0; x < 3; ++x) {
        const Vec2 shooter(coins[2 * x], coins[2 * x + 1]);
        const Vec2 y(coins[2 * ((x + 1) % 3)], coins[2 * ((x + 1) % 3) + 1]);
        const Vec2 z(coins[2 * ((x + 2) % 3)], coins[2 * ((x + 2) % 3) + 1]);
        const float way = shooter.distance(button);
        nearest = std::min(nearest, way);
        if (segmentsCross(shooter, button, y, z) && distanceToSegment(y, shooter, button) > kCoinClearance &&
            distanceToSegment(z, shooter, button) > kCoinClearance)
            best = std::min(best, way);
    }
    return best < 1e9f ? best - 10000.f : nearest;
}

/// Whether every coin of lie `a` lies within `within` points of its place in lie `b`.
bool closeLies(const std::vector<float>& a, const std::vector<float>& b, float within) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i + 1 < a.size(); i += 2) {
        if (std::hypot(a[i] - b[i], a[i + 1] - b[i + 1]) > within) return false;
    }
    return true;
}

bool sameLie(const Lie& a, const Lie& b) { return closeLies(a.coins, b.coins, kSameLie); }

}  // namespace

Move Grid::move(int index) const {
    const int perCoin = directions() * static_cast<int>(pulls.size());
    Move m;
    m.coin = index / perCoin;
    const int rest = index % perCoin;
    m.angle = static_cast<float>(rest / static_cast<int>(pulls.size())) * stepDegrees;
    m.pull = pulls[static_cast<size_t>(rest % static_cast<int>(pulls.size()))];
    return m;
}

int Grid::neighbour(int index, int dirSteps, int pullSteps) const {
    const int np = static_cast<int>(pulls.size());
    const int perCoin = directions() * np;
    const int coin = index / perCoin;
    const int rest = index % perCoin;
    const int dir = ((rest / np + dirSteps) % directions() + directions()) % directions();
    const int pull = rest % np + pullSteps;
    if (pull < 0 || pull >= np) return -1;
    return coin * perCoin + dir * np + pull;
}

int Grid::indexOf(const Move& move) const {
    constexpr float kHair = 0.01f;
    const float steps = move.angle / stepDegrees;
    const int dir = static_cast<int>(std::lround(steps));
    if (move.coin < 0 || move.coin > 2 || std::fabs(steps - static_cast<float>(dir)) > kHair) return -1;
    const int wrapped = (dir % directions() + directions()) % directions();
    for (size_t p = 0; p < pulls.size(); ++p) {
        if (std::fabs(pulls[p] - move.pull) <= kHair)
            return (move.coin * directions() + wrapped) * static_cast<int>(pulls.size()) + static_cast<int>(p);
    }
    return -1;
}

std::vector<int> Grid::neighbours(int index) const {
    std::vector<int> out;
    for (int dp = -1; dp <= 1; ++dp) {
        for (int dd = -1; dd <= 1; ++dd) {
            if (dp == 0 && dd == 0) continue;
            const int n = neighbour(index, dd, dp);
            if (n >= 0) out.push_back(n);
        }
    }
    return out;
}

std::vector<NeighbourPlans> neighbourPlans(const std::vector<Move>& moves, const Grid& grid) {
    std::vector<NeighbourPlans> out;
    for (size_t k = 0; k < moves.size(); ++k) {
        const int index = grid.indexOf(moves[k]);
        if (index < 0) return {};
        const bool last = k + 1 == moves.size();
        const int next = last ? -1 : grid.indexOf(moves[k + 1]);
        if (!last && next < 0) return {};
        for (int n : grid.neighbours(index)) {
            NeighbourPlans group;
            group.shot = k;
            std::vector<Move> plan = moves;
            plan[k] = grid.move(n);
            group.plans.push_back(plan);
            if (!last) {
                for (int m : grid.neighbours(next)) {
                    plan[k + 1] = grid.move(m);
                    group.plans.push_back(plan);
                }
            }
            out.push_back(group);
        }
    }
    return out;
}

float leastShare(const std::vector<ShotRobustness>& robustness) {
    if (robustness.empty()) return 0.f;
    float least = 1.f;
    for (const ShotRobustness& r : robustness) least = std::min(least, r.share());
    return least;
}

std::vector<ShotRobustness> robustness(const LevelRef& level, const Options& options, const std::vector<Move>& moves) {
    const std::vector<NeighbourPlans> groups = neighbourPlans(moves, options.grid);
    if (moves.empty() || groups.empty()) return {};
    std::vector<std::vector<Move>> all{moves};
    for (const NeighbourPlans& group : groups) all.insert(all.end(), group.plans.begin(), group.plans.end());
    const std::vector<int> won = playPlans(level, options, all);
    const int length = static_cast<int>(moves.size());
    if (won[0] != length) return {};
    std::vector<ShotRobustness> out(moves.size());
    size_t at = 1;
    for (const NeighbourPlans& group : groups) {
        ++out[group.shot].neighbours;
        bool same = false;
        // A plan that wins sooner serves the player as well.
        for (size_t p = 0; p < group.plans.size(); ++p, ++at) same = same || (won[at] > 0 && won[at] <= length);
        if (same) ++out[group.shot].same;
    }
    return out;
}

std::vector<LevelRef> readLevels(const std::string& folder, std::string* error) {
    std::vector<LevelRef> levels;
    std::ifstream in(folder + "/LevelsConfig.json", std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + folder + "/LevelsConfig.json";
        return levels;
    }
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("worlds") || !doc["worlds"].IsArray()) {
        if (error) *error = "the level file holds no worlds";
        return levels;
    }
    for (const auto& world : doc["worlds"].GetArray()) {
        if (!world.IsObject() || !world.HasMember("name") || !world["name"].IsString() ||
            !world.HasMember("levels") || !world["levels"].IsArray())
            continue;
        int index = 0;
        for (const auto& level : world["levels"].GetArray()) {
            LevelRef ref;
            ref.world = world["name"].GetString();
            ref.level = index++;
            if (level.IsObject()) {
                if (level.HasMember("name") && level["name"].IsString()) ref.name = level["name"].GetString();
                if (level.HasMember("par") && level["par"].IsInt()) ref.par = level["par"].GetInt();
                if (level.HasMember("items") && level["items"].IsObject() && level["items"].HasMember("collect") &&
                    level["items"]["collect"].IsArray())
                    ref.stars = static_cast<int>(level["items"]["collect"].Size());
            }
            levels.push_back(ref);
        }
    }
    return levels;
}

Solution solve(const LevelRef& level, const Options& options,
               const std::function<void(const std::string&)>& progress) {
    Solution solution;
    Solution fallback;  // with --all-stars: the best shorter win that left a star behind
    const Grid& grid = options.grid;
    std::vector<Lie> lies{Lie{}};
    Vec2 button = Vec2::ZERO;
    // This process never starts the engine: every level scene runs in a worker process.
    for (int depth = 1; depth <= options.maxShots; ++depth) {
        // The lies one after the other: once a lie gives a forgiving win, the lies after it are
        // not tried.
        std::vector<std::map<int, Result>> byLie(lies.size());
        Candidate best;
        int wins = 0;
        for (size_t l = 0; l < lies.size(); ++l) {
            const std::vector<Task> tasks = gridTasks({lies[l].prefix}, grid);
            const auto results = runTasks(level, options, tasks, [&](int done, int total) {
                if (progress)
                    progress("shot " + std::to_string(depth) + ", lie " + std::to_string(l + 1) + "/" +
                             std::to_string(lies.size()) + ": " + std::to_string(done) + "/" +
                             std::to_string(total) + " tried");
            }, &button);
            for (const auto& taskResults : results) {
                solution.shotsPlayed += static_cast<int>(taskResults.size());
                for (const auto& [index, r] : taskResults) byLie[l][index] = r;
            }
            std::vector<Candidate> found;
            for (const auto& [index, r] : byLie[l]) {
                if (r.outcome != Outcome::Win) continue;
                ++wins;
                Candidate c;
                c.moves = lies[l].prefix;
                c.moves.push_back(grid.move(index));
                c.stars = r.stars;
                c.robustness = lies[l].robustness;
                c.robustness.push_back(lastShotRobustness(byLie[l], grid, index));
                found.push_back(c);
            }
            // The wins of this lie by what `better` weighs, the last shot standing for the plan.
            std::sort(found.begin(), found.end(), [&level](const Candidate& a, const Candidate& b) {
                if (allStars(a, level.stars) != allStars(b, level.stars)) return allStars(a, level.stars);
                if (a.robustness.back().share() != b.robustness.back().share())
                    return a.robustness.back().share() > b.robustness.back().share();
                return a.stars > b.stars;
            });
            // The most promising few are played with the neighbours of every shot.
            for (size_t c = 0; c < found.size() && c < kCandidatesPerLie; ++c) {
                if (options.singleOnly) break;
                if (depth > 1) {
                    if (progress) progress("shot " + std::to_string(depth) + ": neighbours of win " + std::to_string(c + 1));
                    found[c].robustness = robustness(level, options, found[c].moves);
                    if (found[c].robustness.empty()) continue;  // did not win again from the start
                }
                if (best.moves.empty() || better(found[c], best, level.stars)) best = found[c];
            }
            if (options.singleOnly && !found.empty() && best.moves.empty()) best = found.front();
            if (!best.moves.empty() && leastShare(best.robustness) >= kForgiving &&
                (best.stars >= level.stars || level.stars < 3))
                break;
        }
        if (depth == 1) {
            solution.singleShotWin = wins > 0;
            solution.singleShotWins = wins;
        }
        if (!best.moves.empty()) {
            Solution found = solution;
            found.moves = best.moves;
            found.stars = best.stars;
            found.robustness = best.robustness;
            const bool starsLeft = options.allStars && level.stars >= 3 && best.stars < level.stars;
            if (!starsLeft || depth == options.maxShots) return fallback.moves.empty() || found.stars > fallback.stars ? found : fallback;
            // A shorter win that leaves a star behind is kept while longer ones are searched.
            if (fallback.moves.empty() || found.stars > fallback.stars) fallback = found;
        }
        if (options.singleOnly || depth == options.maxShots) break;
        // The next lies: standing shots ranked by how open a way to the button they leave, by
        // how many of their neighbours stand too (a lie a person can reach) and by stars; the
        // best few of them, and the best few again once the neighbours that leave nearly the
        // same lie count as well (a lie a person can still use after a slight miss).
        std::vector<Lie> next;
        for (size_t l = 0; l < lies.size(); ++l) {
            for (const auto& [index, r] : byLie[l]) {
                if (r.outcome != Outcome::Stand || r.coins.size() != 6) continue;
                int standing = 0, near = 0;
                for (int dd : {-1, 1}) {
                    auto it = byLie[l].find(grid.neighbour(index, dd, 0));
                    if (it != byLie[l].end() && it->second.outcome == Outcome::Stand) ++standing;
                }
                for (int n : grid.neighbours(index)) {
                    auto it = byLie[l].find(n);
                    if (it != byLie[l].end() && it->second.outcome == Outcome::Stand &&
                        closeLies(it->second.coins, r.coins, kNearLie))
                        ++near;
                }
                Lie lie;
                lie.prefix = lies[l].prefix;
                lie.prefix.push_back(grid.move(index));
                lie.robustness = lies[l].robustness;
                lie.robustness.push_back(ShotRobustness{});
                lie.coins = r.coins;
                lie.stars = r.stars;
                lie.score = openWayScore(r.coins, button) - 40.f * static_cast<float>(standing) -
                            60.f * static_cast<float>(r.stars);
                lie.forgivingScore = lie.score - 60.f * static_cast<float>(near);
                next.push_back(lie);
            }
        }
        lies.clear();
        auto keepBest = [&](float Lie::*score) {
            std::stable_sort(next.begin(), next.end(), [score](const Lie& a, const Lie& b) { return a.*score < b.*score; });
            int kept = 0;
            for (const Lie& lie : next) {
                if (kept >= options.beam) break;
                if (std::any_of(lies.begin(), lies.end(), [&](const Lie& k) { return sameLie(k, lie); })) continue;
                lies.push_back(lie);
                ++kept;
            }
        };
        keepBest(&Lie::forgivingScore);
        keepBest(&Lie::score);
        if (lies.empty()) break;
    }
    if (!fallback.moves.empty()) {
        fallback.shotsPlayed = solution.shotsPlayed;
        return fallback;
    }
    return solution;
}

bool render(const LevelRef& level, const Options& options, int width, int height, bool overview,
            const std::string& path, std::string* error) {
    Stage stage(level, options, Size(static_cast<float>(width), static_cast<float>(height)));
    std::unique_ptr<host::OffscreenDisplay> display;
    stage.setPrepare([&] { display = host::OffscreenDisplay::create(width, height); });
    // The overview: the whole level faded in, just before the intro zooms in on the coins.
    constexpr int kOverviewFrames = 28;
    if (!stage.open({}, overview ? kOverviewFrames : 0)) {
        if (error) *error = stage.failure();
        return false;
    }
    if (!display) {
        if (error) *error = "no off-screen GL context (EGL with Mesa's surfaceless platform)";
        return false;
    }
    stage.step(1);
    const bool written = display->writeScreenshot(path);
    if (!written && error) *error = "the picture could not be written";
    stage.close();
    display.reset();
    return written;
}

bool tracePaths(const LevelRef& level, const Options& options, const std::vector<Move>& moves, FILE* out) {
    Stage stage(level, options);
    if (!stage.open({})) return false;
    for (size_t i = 0; i < moves.size(); ++i) {
        int frame = 0;
        std::vector<Vec2> last;
        const bool decided = stage.playWatched(moves[i], [&](const std::vector<Vec2>& coins) {
            if (frame++ % 3 == 0 && coins != last) {
                fprintf(out, "shot %zu frame %3d:", i + 1, frame - 1);
                for (const Vec2& p : coins) fprintf(out, "  (%6.1f, %6.1f)", p.x, p.y);
                fprintf(out, "\n");
                last = coins;
            }
        });
        if (!decided) return false;
    }
    fprintf(out, "won: %s, stars collected: %d\n", stage.won() ? "yes" : "no", stage.stars());
    return true;
}

int replay(const LevelRef& level, const Options& options, const std::vector<Move>& moves, int* stars) {
    int answer = -1;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Stage stage(level, options);
        std::vector<Move> prefix(moves.begin(), moves.end() - (moves.empty() ? 0 : 1));
        int result[2] = {-1, 0};
        if (!moves.empty() && stage.open(prefix)) {
            const Result r = stage.play(moves.back());
            if (r.outcome == Outcome::Win) {
                result[0] = static_cast<int>(moves.size());
                result[1] = r.stars;
            }
        }
        if (write(fds[1], result, sizeof result) != sizeof result) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    int result[2] = {-1, 0};
    if (pid > 0 && read(fds[0], result, sizeof result) == sizeof result) answer = result[0];
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (stars) *stars = result[1];
    return answer;
}

}  // namespace solver
