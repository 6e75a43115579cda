#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Solver.h"

/// The stored runs file (Resources/LevelsSolutions.json): the winning shots of every level, which
/// the normal suite replays through real touches.
namespace runsfile {

/// One entry of the file as it is written.
struct Entry {
    std::string world;
    int level = 0;
    std::string name;
    int stars = 0;   ///< stars the run collects
    int fewest = 0;  ///< the fewest shots the search found (0: not written)
    std::vector<solver::Move> moves;
};

/// The entries of the file at `path`; empty when it cannot be read. Entries without a world, an
/// index or shots are skipped.
std::vector<Entry> read(const std::string& path);

/// The runs of the file for the levels of `levels` (by world and index), leaving out those of the
/// levels `except` holds.
std::vector<std::pair<solver::LevelRef, solver::Solution>> solutionsFor(
    const std::string& path, const std::vector<solver::LevelRef>& levels,
    const std::vector<std::pair<solver::LevelRef, solver::Solution>>& except = {});

/// Writes `solved` to `path`, with the runs the file already holds for the other levels of `all`,
/// in the level file's order; false when it cannot be written.
bool write(const std::string& path, float directionStep, std::vector<std::pair<solver::LevelRef, solver::Solution>> solved,
           const std::vector<solver::LevelRef>& all);

/// Gives every entry of the file the index of the level of its world and name in `all` and
/// writes it back in the level file's order; entries whose level is gone are dropped and named
/// in `dropped`. False when the file cannot be read or written.
bool renumber(const std::string& path, float directionStep, const std::vector<solver::LevelRef>& all,
              std::vector<std::string>* dropped);

}  // namespace runsfile
