#pragma once

#include <cstdio>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "LevelPlay.h"
#include "Solver.h"

namespace solver {

/// One level scene played inside a worker process: opened from the level file, shots taken
/// through the fingers and each played to its verdict.
class Stage {
public:
    Stage(const LevelRef& level, const Options& options, const engine::Size& frame = engine::Size(720.f, 960.f));
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    /// Opens the level and plays `prefix`; false when the level cannot be opened or a shot of
    /// the prefix did not stand. With `introFrames` it only runs that many frames of the intro.
    bool open(const std::vector<Move>& prefix, int introFrames = 0);

    /// Takes `move` from the present lie and plays it to its verdict and the next ready lie.
    /// After a wrong shot the stage stands at the same lie again; after anything else it must
    /// be opened again before another shot from that lie.
    Result play(const Move& move);

    /// Plays `move` like `play`, handing the positions of the coins (game layer) to `seen` on
    /// every frame until the verdict; true when the shot was decided.
    bool playWatched(const Move& move, const std::function<void(const std::vector<engine::Vec2>&)>& seen);

    /// Runs after the engine is set up, before the level opens (the renderer goes in here).
    void setPrepare(std::function<void()> prepare) { _prepare = std::move(prepare); }
    /// Runs `frames` frames.
    void step(int frames);
    /// Frames until the level accepts a shot (after `open` with intro frames); false on time-out.
    bool playUntilReady();

    bool won() const { return _access && _access->finished(); }
    int stars() const { return _access ? _access->starsCollected() : 0; }
    /// The open level's scene as the tests read it (null before `open`).
    const GameSceneView* access() const { return _access.get(); }

    /// The goal button's centre in the game layer.
    engine::Vec2 buttonPosition() const;

    /// Why the last `open` failed.
    const std::string& failure() const { return _failure; }

    void close();

private:
    bool fail(const std::string& why);

    std::string _failure;
    LevelRef _level;
    std::string _resourceDir;
    std::string _levelsFolder;
    engine::Size _frame;
    std::function<void()> _prepare;
    std::string _dir;
    std::unique_ptr<engine::TestEngine> _engine;
    engine::FrameDriver _frames{levelplay::kFrame};
    engine::InputInjector _input{&_frames};
    GameScene* _scene = nullptr;
    std::unique_ptr<GameSceneView> _access;
    std::unique_ptr<levelplay::Player> _player;
};

/// Runs `work(i, out)` for every i below `count`, each in a worker process of its own writing to
/// a file of its own, at most `options.jobs` at a time; `collect(i, in)` reads that file in this
/// process once the worker has ended.
void inWorkers(size_t count, const Options& options, const std::function<void(size_t, FILE*)>& work,
               const std::function<void(size_t, std::istream&)>& collect);

}  // namespace solver
