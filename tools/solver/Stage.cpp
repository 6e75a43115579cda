/*
 * Runs the real level scene headless for the solver and spreads such runs over forked worker
 * processes. `open` builds a fresh engine, finds the game layer in the new scene and plays a
 * prefix of shots, so that `play` or `playWatched` can go on from that lie; `close` undoes all of
 * it and also runs before each reopening and at destruction. The stage's engine, view and player
 * belong to one open level and lean on each other, which fixes the order of setting up and tearing
 * down. `inWorkers` gives each task its own process and hands results back through temporary
 * files.
 */
#include "Stage.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

#include "GameManager.h"
#include "GameMode.h"
#include "Items/Hole.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace solver {

using levelplay::kReadyBound;
using levelplay::kShotBound;

Stage::Stage(const LevelRef& level, const Options& options, const Size& frame)
    : _level(level), _resourceDir(options.resourceDir), _levelsFolder(options.levelsFolder), _frame(frame) {}

Stage::~Stage() { close(); }

bool Stage::open(const std::vector<Move>& prefix, int introFrames) {
    close();
    _engine = std::make_unique<TestEngine>(_frame);
    _dir = levelplay::makeTempDir();
    // The game takes the large pictures from 1536 pixels wide.
    levelplay::setUpEngine(_resourceDir, _dir, _frame.width >= 1536.f);
    if (!_levelsFolder.empty()) {
        // The folder is named ahead of the shipped resources so that its LevelsConfig.json is
        // found first, while files it lacks still come from `PVResources`.
        std::string folder = std::filesystem::absolute(_levelsFolder).string();
        if (folder.back() != '/') folder += '/';
        FileUtils::getInstance()->setSearchPaths({folder, "PVResources"});
    }
    if (_prepare) _prepare();
    GameManager::getInstance()->setGameMode(GameModeSingle);
    Scene* physicsScene = GameScene::createScene(_level.world.c_str(), _level.level);
    if (!physicsScene) return fail("the level scene was not made");
    // The level is a layer inside the physics scene that `createScene` returns, so it is looked up
    // among the children by its type.
    for (Node* child : physicsScene->getChildren()) {
        if (auto* layer = dynamic_cast<GameScene*>(child)) _scene = layer;
    }
    if (!_scene) return false;
    // This reference keeps the layer alive for the view and the player until `close` gives it
    // back, whatever the director does with the scene.
    _scene->retain();
    _access = std::make_unique<GameSceneView>(_scene);
    _player = std::make_unique<levelplay::Player>(_access.get(), &_frames, &_input);
    Director::getInstance()->runWithScene(physicsScene);
    // With intro frames the prefix is not played and no ready lie is awaited; the caller goes on
    // with `step` or `playUntilReady`.
    if (introFrames > 0) {
        _frames.step(introFrames);
        return true;
    }
    if (!_player->playUntilReady()) return fail("the level never got ready");
    if (_access->coins().size() != 3) return fail("the level has " + std::to_string(_access->coins().size()) + " coins");
    for (const Move& move : prefix) {
        // Winning is refused here as well: the level would be over and no lie left to shoot from.
        if (play(move).outcome != Outcome::Stand) return fail("a shot of the way there did not stand");
    }
    return true;
}

Result Stage::play(const Move& move) {
    Result result;
    const std::vector<Vec2> before = _player->coinPositions();
    // The scene keeps the flag for the whole level (for its achievement); each shot here is
    // told apart.
    GameSceneView::Setup(_scene).setFellOff(false);
    if (!_player->shoot(move.shot())) return result;
    if (!_player->playUntilDecided(kShotBound)) {
        result.outcome = Outcome::Unsettled;
        return result;
    }
    result.fellOff = _access->fellOff();
    if (_access->finished()) {
        result.outcome = Outcome::Win;
        result.stars = _access->starsCollected();
        return result;
    }
    if (!_player->playUntilReady(kReadyBound)) {
        result.outcome = Outcome::Unsettled;
        return result;
    }
    // The flag is read a second time because a coin may still touch a zone between the verdict and
    // the next ready lie.
    result.fellOff = result.fellOff || _access->fellOff();
    const std::vector<Vec2> after = _player->coinPositions();
    // Undone shots put the coins back on the very same spots, so an exact comparison tells them
    // from standing ones. A single coin moved by a fraction of a point already makes it a `Stand`.
    result.outcome = after == before ? Outcome::Wrong : Outcome::Stand;
    for (const Vec2& p : after) {
        result.coins.push_back(p.x);
        result.coins.push_back(p.y);
    }
    result.stars = _access->starsCollected();
    return result;
}

bool Stage::playWatched(const Move& move, const std::function<void(const std::vector<Vec2>&)>& seen) {
    if (!_player->shoot(move.shot())) return false;
    const bool decided = _frames.runUntil(
        [&] {
            seen(_player->coinPositions());
            return !_access->shotCoin() || _access->finished();
        },
        kShotBound);
    // A win needs no next lie, so the wait for readiness applies to undecided levels alone.
    return decided && (_access->finished() || _player->playUntilReady(kReadyBound));
}

void Stage::step(int frames) { _frames.step(frames); }

bool Stage::playUntilReady() { return _player && _player->playUntilReady(); }

Vec2 Stage::buttonPosition() const {
    return _access && _access->hole() ? _access->hole()->getParent()->getPosition() : Vec2::ZERO;
}

void Stage::close() {
    if (!_engine) return;
    // Teardown goes from user to used: the player points at the view and the view at the scene, so
    // both go before the scene is released.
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

bool Stage::fail(const std::string& why) {
    _failure = why;
    return false;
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
    // Whatever this process has written but not yet flushed must not be written again by a worker.
    std::fflush(stdout);
    std::fflush(stderr);
    while (done < count) {
        // At least one worker runs even when `jobs` is below 1. With 12 tasks and 5 jobs, five
        // start at once and each one that ends makes room for the next.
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
                // `_exit` skips the exit handlers and stream buffers inherited from the parent,
                // which belong to the parent alone.
                _exit(0);
            }
            if (pid < 0) {
                perror("fork");
                break;
            }
            running[pid] = next++;
        }
        int status = 0;
        // Workers are taken in the order they end, not in task order, so `collect` has to go by
        // its index.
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
        // A failed worker's task is collected too, so `collect` must cope with a stream that is
        // empty, cut short or not open.
        collect(i, in);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace solver
