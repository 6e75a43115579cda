// pennivo_solver: plays the shipped levels headless through the level scene and finds, over a
// grid of shots a person can aim, the fewest shots that win each level.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "RunsFile.h"
#include "Solver.h"
#include "engine/base/Log.h"

namespace {

// Several figures here repeat values set elsewhere and have to change with them: the defaults of
// `Options` and `Grid`, the sample counts and frame size in `main`, the fall-off bounds of the
// table, and the numbers of `--trace`, which are the positions of the values in `solver::Outcome`.
const char* kUsage =
    "Usage: pennivo_solver [options] [WORLD[:LEVEL] ...]\n"
    "\n"
    "Plays levels of the level file through the real level scene (physics and contact rules on\n"
    "a fixed 1/60 s frame clock, shots as real touches) and searches the fewest shots that win,\n"
    "over a grid of shots: every coin, every direction step round the circle, each pull.\n"
    "Without WORLD arguments every level of the file is solved; WORLD solves one world,\n"
    "WORLD:LEVEL one level (0-based).\n"
    "\n"
    "Options:\n"
    "  --resources DIR   resource folder holding LevelsConfig.json (default: the source tree's)\n"
    "  --levels DIR      play DIR/LevelsConfig.json in place of the resource folder's (the\n"
    "                    pictures and shapes still come from the resource folder)\n"
    "  --jobs N          worker processes playing shots at once (default 5)\n"
    "  --max-shots N     longest solution searched (default 4)\n"
    "  --beam N          lies kept from one shot count to the next by each of the two\n"
    "                    rankings (default 3)\n"
    "  --step DEG        direction step of the grid in degrees (default 4)\n"
    "  --single          only check whether a single shot of the grid wins; the exit status is 1\n"
    "                    when one wins a level other than the first of its world\n"
    "  --all-stars       on a level of three stars, search on past a shorter win for a longer\n"
    "                    one that collects all three and that every nudge still wins (the\n"
    "                    shorter win is kept if none is found)\n"
    "  --write FILE      write the winning shots of every solved level to FILE (JSON), the\n"
    "                    stored solutions the shipped-levels test replays; the stored shots of\n"
    "                    shipped levels this run did not solve are kept\n"
    "  --render FILE     render the one level named (WORLD:LEVEL) at rest before the first shot\n"
    "                    off-screen to FILE (PNG) and stop; with --frame WxH (default 720x960);\n"
    "                    --overview renders the whole level as it first shows, before the intro\n"
    "                    zooms in on the coins\n"
    "  --paths FILE      play the shots stored in FILE for the named levels and print where the\n"
    "                    coins go (game-layer points, every third frame), then stop\n"
    "  --robustness FILE play the shots stored in FILE for the named levels, each with its grid\n"
    "                    neighbours in its place, print how forgiving each shot is, then stop\n"
    "  --forgiveness FILE\n"
    "                    play the shots stored in FILE for the named levels, each nudged as a\n"
    "                    player's hand strays (aim 1 degree, pull 0.05 either way; every shot\n"
    "                    after it as stored or re-aimed by one grid step), print how many nudges\n"
    "                    still win, then stop; exit status 1 when one loses\n"
    "  --cross FILE      play the run stored in FILE for each level, as stored and mirrored left\n"
    "                    to right, on every other level, shot after shot as a player copying it\n"
    "                    would (with WORLD arguments: the pairs whose run or level is named),\n"
    "                    print each level such a run wins, then stop; exit status 1 when one does\n"
    "  --table FILE      measure the named levels with the runs stored in FILE and print the\n"
    "                    levels' table (see Table below), each world by difficulty; exit\n"
    "                    status 1 when a check fails\n"
    "  --samples N       random play of --table: at most N sequences a level (default 3000)\n"
    "  --sample-wins N   random play of --table: stop once N sequences won (default 60)\n"
    "  --renumber FILE   give each run stored in FILE the index of the level of its world and\n"
    "                    name in the level file (after a world's levels were put in a new\n"
    "                    order), drop the runs of levels that are gone, then stop\n"
    "  --quiet           no progress line\n"
    "  --trace           every shot's outcome (0 win, 1 stands, 2 undone, 3 no verdict, 4 not\n"
    "                    taken) on the error stream\n"
    "  --help            this text\n"
    "\n"
    "Output: per level the best shot count, the par, whether a single shot wins, the stars\n"
    "collected on the winning run and the winning shots (coin, direction in degrees counter-\n"
    "clockwise from the screen's right, pull as a share of the longest pull), each with how\n"
    "forgiving it is: of its grid neighbours (one direction step and/or one pull step away),\n"
    "how many still win when played in its place, the other shots as they are (an earlier\n"
    "shot's neighbour also counts when the next shot, re-aimed by one step, then wins). Among\n"
    "the solutions of the fewest shots the search keeps the one whose least forgiving shot is\n"
    "the most forgiving (on a level of three stars, first one that collects them all).\n"
    "Each shot is also nudged as a player's hand strays (see --forgiveness); a run that every\n"
    "nudge still wins goes first, and where the fewest shots have none the search goes on to\n"
    "one shot more (the shorter win is kept if none is found).\n"
    "Exit status 0 when every level was solved (and, with --single, passed the check), 1\n"
    "otherwise, 2 on bad use.\n"
    "\n"
    "Table: per level the par, the fewest shots the search found (as stored by --write) and\n"
    "the stored run's length; random play: from each lie a shot drawn at random from the grid\n"
    "shots whose straight way passes between the other two coins, drawn again when it was\n"
    "undone, until par shots stood or one won: the share of such sequences that won, and the\n"
    "share of all its shots in which a coin fell off; the difficulty figure,\n"
    "minus the tenth logarithm of that win share (half a win added) plus one minus the grid\n"
    "share of the run's least forgiving shot (each point more: ten times fewer wins); the\n"
    "nudges of the run that still win and that grid share; the stars (held, collected by the\n"
    "run, none collected or covered at load); the single-shot wins from the start. Checks: no\n"
    "single-shot win past a world's first level, every nudge wins, at least one star and none\n"
    "covered, a fall-off share of 5 to 40 % past a world's first level, the run within par, and\n"
    "each level harder than the one before it.\n";

// Reads a whole decimal number from 1 to `most` and leaves `*out` untouched when it refuses. The
// entire text has to be used up, so "12x" fails; an empty text reads as 0 and falls to the lower
// bound, and a number too long for a `long` is clamped by `strtol` and falls to the upper one.
bool parseInt(const char* text, int* out, long most = 1000) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 1 || v > most) return false;
    *out = static_cast<int>(v);
    return true;
}

// Fixed decimals keep the shots of a run comparable line by line: coin 1 at 45 degrees with pull
// 0.85 gives "coin 1,  45.0 deg, pull 0.85".
std::string describe(const solver::Move& m) {
    char text[96];
    std::snprintf(text, sizeof text, "coin %d, %5.1f deg, pull %.2f", m.coin, m.angle, m.pull);
    return text;
}

/// "5/8" for a shot whose neighbours were played, "-" for one whose were not.
std::string describe(const std::vector<solver::ShotRobustness>& robustness, size_t shot) {
    // The bounds check comes first because callers pass lists that may be empty or shorter than
    // the run, as when a solution was not measured.
    if (shot >= robustness.size() || robustness[shot].neighbours == 0) return "-";
    return std::to_string(robustness[shot].same) + "/" + std::to_string(robustness[shot].neighbours);
}

/// The per-shot lines of a level's table entry.
void printShots(const solver::Solution& s) {
    // The moves set the number of lines; a measure missing for a shot shows as "-" instead of
    // dropping the line.
    for (size_t i = 0; i < s.moves.size(); ++i)
        std::printf("         shot %zu: %s  forgiving %s  nudges %s\n", i + 1, describe(s.moves[i]).c_str(),
                    describe(s.robustness, i).c_str(), describe(s.hand, i).c_str());
}

/// "5/8" for each shot's nudges or neighbours summed over a run, "-" when none were played.
std::string summed(const std::vector<solver::ShotRobustness>& shots) {
    // Counts are added up, not averaged: shots with 8 of 8 and 3 of 5 give "11/13", so a shot at
    // the longest pull, which has fewer neighbours, weighs less.
    int same = 0, neighbours = 0;
    for (const solver::ShotRobustness& r : shots) {
        same += r.same;
        neighbours += r.neighbours;
    }
    return neighbours > 0 ? std::to_string(same) + "/" + std::to_string(neighbours) : "-";
}

/// One row of the levels' table.
struct TableRow {
    solver::LevelRef level;
    // True when a stored run exists and has at least one shot. Otherwise `run` stays at its
    // defaults, and its `fewest` of 0 is printed as "-".
    bool hasRun = false;
    solver::Solution run;
    int singleShotWins = 0;
    solver::Sampling sampling;
    // Per shot, the grid neighbours that still win. Empty without a run, or when the run does not
    // win or leaves the grid.
    std::vector<solver::ShotRobustness> grid;
    // Per shot, the nudges of a player's hand that still win; kept apart from `grid` because the
    // difficulty figure uses the grid share and the nudge check uses this one.
    std::vector<solver::ShotRobustness> hand;
    solver::StarCheck stars;
    double difficulty = 0.0;
    // One text for each check that failed. An empty list means the row passed, and both the "ok"
    // in the last column and the exit status of `--table` rest on that.
    std::vector<std::string> failed;
};

/// The share of random play's shots in which a coin falls off, on levels past a world's first.
constexpr double kFallOffLeast = 0.05;
// Both bounds count as within range, so exactly 5 % and exactly 40 % pass. The failure text in
// `measure` spells the same figures out by hand and has to follow a change here.
constexpr double kFallOffMost = 0.40;

/// Measures one level of the table (without the check against the level before it).
TableRow measure(const solver::LevelRef& level, const solver::Solution* run, const solver::Options& options,
                 int samples, int sampleWins, const std::function<void(const std::string&)>& progress) {
    // The steps run from single shots to stars, each announced through `progress` before it
    // starts. The difficulty comes last because it needs both the random play and the grid shares;
    // the checks after it just read the finished row.
    TableRow row;
    row.level = level;
    row.hasRun = run && !run->moves.empty();
    if (row.hasRun) row.run = *run;
    // The flag is set on a copy, since the later measurements are to run with the caller's own
    // options.
    solver::Options single = options;
    single.singleOnly = true;
    progress("single shots");
    row.singleShotWins = solver::solve(level, single, nullptr).singleShotWins;
    progress("random play");
    // A par of 0 would ask for sequences without a shot, so at least one is played. Sampling ends
    // at `sampleWins` wins or at `samples` sequences, whichever comes first.
    row.sampling = solver::sample(level, options, std::max(1, level.par), samples, sampleWins,
                                  [&](const solver::Sampling& s) {
                                      progress("random play: " + std::to_string(s.wins) + " won of " +
                                               std::to_string(s.sequences));
                                  });
    // Without a run both lists stay empty. `leastShare` then gives 0, and the difficulty figure
    // carries the full extra point for a run that leaves no room.
    if (row.hasRun) {
        progress("grid neighbours");
        row.grid = solver::robustness(level, options, row.run.moves);
        progress("nudges");
        row.hand = solver::forgiveness(level, options, row.run.moves);
    }
    progress("stars");
    row.stars = solver::checkStars(level, options);
    // Roughly, a level won by 1 % of random sequences gets 2 points from its win share; a least
    // forgiving shot with 6 of 8 neighbours winning adds 1 - 0.75, which makes about 2.25.
    row.difficulty = solver::difficulty(row.sampling, solver::leastShare(row.grid));

    // Index 0 is the opening level of a world. It may be won with a single shot and may have any
    // fall-off share; the other checks hold for it too.
    const bool first = level.level == 0;
    if (!row.hasRun) row.failed.push_back("no stored run");
    if (row.hasRun && static_cast<int>(row.run.moves.size()) > level.par) row.failed.push_back("the run takes more than par");
    // An empty list is how `robustness` reports that the run did not win from the start; a shot
    // off the grid is reported the same way.
    if (row.hasRun && row.grid.empty()) row.failed.push_back("the run does not win");
    if (!first && row.singleShotWins > 0) row.failed.push_back("a single shot wins");
    // `fullyForgiving` is false for an empty list, so a run whose nudges gave no result fails here
    // as well.
    if (row.hasRun && !solver::fullyForgiving(row.hand)) row.failed.push_back("a nudge loses");
    // One level can fail for several reasons at once, and each gets its own entry. The entries of
    // `covered` are ready-made texts and are taken over as they are.
    if (!row.stars.ok()) {
        if (row.stars.stars == 0) row.failed.push_back("no star");
        if (row.stars.collectedAtLoad > 0) row.failed.push_back("a star is collected at load");
        for (const std::string& c : row.stars.covered) row.failed.push_back(c);
    }
    const double fell = row.sampling.fallOffShare();
    if (!first && (fell < kFallOffLeast || fell > kFallOffMost)) row.failed.push_back("fall-off share out of 5-40 %");
    return row;
}

// The column widths repeat those of the format in `printTableRow`; a change to one has to be made
// in the other or the heads no longer stand over their columns.
void printTableHead() {
    std::printf("%-8s %2s %-22s %3s %6s %3s %16s %10s %8s %7s %5s %-11s %6s  %s\n", "world", "#", "name", "par",
                "fewest", "run", "random play won", "difficulty", "fall-off", "nudges", "grid", "stars", "single",
                "checks");
}

void printTableRow(const TableRow& row) {
    char won[40];
    // Wins, sequences and share go into one text so that they can be padded as a single column: 60
    // wins in 2400 sequences give "60/2400 2.50%".
    std::snprintf(won, sizeof won, "%d/%d %.2f%%", row.sampling.wins, row.sampling.sequences,
                  100.0 * row.sampling.winShare());
    char stars[40];
    // The first number is what the stored run collected, 0 without a run; the second is what the
    // star check counted in the opened level. The mark after them tells whether the stars are fine
    // at load.
    std::snprintf(stars, sizeof stars, "%d/%d %s", row.hasRun ? row.run.stars : 0, row.stars.stars,
                  row.stars.ok() ? "ok" : "!");
    char fell[16];
    std::snprintf(fell, sizeof fell, "%.1f%%", 100.0 * row.sampling.fallOffShare());
    std::string checks;
    for (const std::string& f : row.failed) checks += (checks.empty() ? "" : "; ") + f;
    std::printf("%-8s %2d %-22s %3d %6s %3s %16s %10.2f %8s %7s %5.2f %-11s %6d  %s\n", row.level.world.c_str(),
                row.level.level, ("\"" + row.level.name + "\"").c_str(), row.level.par,
                row.run.fewest > 0 ? std::to_string(row.run.fewest).c_str() : "-",
                row.hasRun ? std::to_string(row.run.moves.size()).c_str() : "-", won, row.difficulty, fell,
                summed(row.hand).c_str(), static_cast<double>(solver::leastShare(row.grid)), stars,
                row.singleShotWins, checks.empty() ? "ok" : checks.c_str());
    // A row can take long to measure, so it is pushed out at once, also when the output goes to a
    // file or a pipe.
    std::fflush(stdout);
}

/// Prints each world's levels by difficulty, easiest first.
void printOrders(const std::vector<TableRow>& rows) {
    // Worlds are listed in the order in which they first appear in the rows, which is that of the
    // level file.
    std::vector<std::string> worlds;
    for (const TableRow& r : rows) {
        if (std::find(worlds.begin(), worlds.end(), r.level.world) == worlds.end()) worlds.push_back(r.level.world);
    }
    for (const std::string& world : worlds) {
        // Pointers are enough because `rows` does not change while they are in use.
        std::vector<const TableRow*> of;
        for (const TableRow& r : rows) {
            if (r.level.world == world) of.push_back(&r);
        }
        // The sort is stable, so levels of equal difficulty keep their order in the world.
        std::stable_sort(of.begin(), of.end(), [](const TableRow* a, const TableRow* b) { return a->difficulty < b->difficulty; });
        std::printf("%s by difficulty:", world.c_str());
        for (size_t i = 0; i < of.size(); ++i)
            std::printf("%s %s (%.2f)", i ? "," : "", of[i]->level.name.c_str(), of[i]->difficulty);
        std::printf("\n");
    }
}
}  // namespace

// Reads the options, then the level file, and then does one job. The jobs are tested in a fixed
// order (renumber, render, paths, robustness, forgiveness, cross, table) and each returns when
// done, so with several given the first in that order runs alone; with none of them the levels are
// searched. Status 2 stands for bad use, 1 for a failure or a check not passed, 0 for success.
int main(int argc, char** argv) {
    solver::Options options;
    options.resourceDir = PENNIVO_RESOURCE_DIR;
    std::string writePath;
    std::string renderPath;
    std::string pathsFrom;
    std::string robustnessFrom;
    std::string forgivenessFrom;
    std::string crossFrom;
    std::string tableFrom;
    std::string renumberPath;
    int samples = 3000, sampleWins = 60;
    int frameWidth = 720, frameHeight = 960;
    bool overview = false;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves `i` on, so the loop does not read the
        // value as an option of its own. The next argument is taken whatever it looks like, even
        // with a leading dash; when there is none the program ends with status 2.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pennivo_solver: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--resources") {
            options.resourceDir = value("--resources");
        } else if (arg == "--levels") {
            options.levelsFolder = value("--levels");
        } else if (arg == "--jobs" || arg == "--max-shots" || arg == "--beam") {
            int* target = arg == "--jobs" ? &options.jobs : arg == "--beam" ? &options.beam : &options.maxShots;
            if (!parseInt(value(arg.c_str()), target)) {
                std::fprintf(stderr, "pennivo_solver: %s needs a whole number from 1 to 1000\n", arg.c_str());
                return 2;
            }
        } else if (arg == "--step") {
            const float step = std::strtof(value("--step"), nullptr);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too; text that is no number reads as 0 and falls below the range.
            if (!(step >= 0.5f && step <= 45.f)) {
                std::fprintf(stderr, "pennivo_solver: --step needs degrees from 0.5 to 45\n");
                return 2;
            }
            // The step decides the cost of a search: 4 degrees make 90 directions, which with 3
            // coins and 4 pulls are 1080 shots from every lie, while 0.5 degrees make 8640.
            options.grid.stepDegrees = step;
        } else if (arg == "--single") {
            options.singleOnly = true;
        } else if (arg == "--all-stars") {
            options.allStars = true;
        } else if (arg == "--write") {
            writePath = value("--write");
        } else if (arg == "--render") {
            renderPath = value("--render");
        } else if (arg == "--frame") {
            if (std::sscanf(value("--frame"), "%dx%d", &frameWidth, &frameHeight) != 2 || frameWidth < 64 ||
                frameHeight < 64 || frameWidth > 4096 || frameHeight > 4096) {
                std::fprintf(stderr, "pennivo_solver: --frame needs WxH, 64 to 4096 pixels each\n");
                return 2;
            }
        } else if (arg == "--paths") {
            pathsFrom = value("--paths");
        } else if (arg == "--robustness") {
            robustnessFrom = value("--robustness");
        } else if (arg == "--forgiveness") {
            forgivenessFrom = value("--forgiveness");
        } else if (arg == "--cross") {
            crossFrom = value("--cross");
        } else if (arg == "--table") {
            tableFrom = value("--table");
        } else if (arg == "--renumber") {
            renumberPath = value("--renumber");
        } else if (arg == "--samples" || arg == "--sample-wins") {
            // These counts get a far higher limit than the 1000 that `parseInt` allows by default,
            // since a rare win needs many sequences to show.
            if (!parseInt(value(arg.c_str()), arg == "--samples" ? &samples : &sampleWins, 1000000)) {
                std::fprintf(stderr, "pennivo_solver: %s needs a whole number from 1 to 1000000\n", arg.c_str());
                return 2;
            }
        } else if (arg == "--overview") {
            overview = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--quiet") {
            options.progress = false;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "pennivo_solver: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        } else {
            // Anything without a leading dash names a world or a level; the names are compared
            // with the level file once that is read.
            wanted.push_back(arg);
        }
    }
    // The coins' spin frames log a line per change; the search keeps the log quiet.
    engine::setLogSink([](const std::string&) {});

    std::string error;
    const std::vector<solver::LevelRef> all =
        solver::readLevels(options.levelsFolder.empty() ? options.resourceDir : options.levelsFolder, &error);
    if (all.empty()) {
        std::fprintf(stderr, "pennivo_solver: %s\n", error.c_str());
        return 1;
    }
    // Comes before the levels are narrowed down because it works on the whole level file: `all`
    // decides which runs are kept, and WORLD arguments play no part.
    if (!renumberPath.empty()) {
        std::vector<std::string> dropped;
        if (!runsfile::renumber(renumberPath, options.grid.stepDegrees, all, &dropped)) {
            std::fprintf(stderr, "pennivo_solver: cannot rewrite %s\n", renumberPath.c_str());
            return 1;
        }
        for (const std::string& d : dropped) std::printf("dropped the run of %s: no such level\n", d.c_str());
        std::printf("%s renumbered\n", renumberPath.c_str());
        return 0;
    }
    // The chosen levels keep the order of the level file, and a level named twice, say by its
    // world and by its index, is taken once. The table relies on this order to find a level's
    // forerunner already measured.
    std::vector<solver::LevelRef> levels;
    for (const auto& level : all) {
        bool take = wanted.empty();
        for (const std::string& w : wanted) {
            // The index is compared as text, so "WORLD:3" matches level 3 while "WORLD:03" does
            // not.
            if (w == level.world || w == level.world + ":" + std::to_string(level.level)) take = true;
        }
        if (take) levels.push_back(level);
    }
    if (levels.empty()) {
        std::fprintf(stderr, "pennivo_solver: no level matches\n");
        return 2;
    }

    if (!renderPath.empty()) {
        // One picture file can hold one level, so a world name passes just when that world has a
        // single level.
        if (levels.size() != 1) {
            std::fprintf(stderr, "pennivo_solver: --render needs exactly one level (WORLD:LEVEL)\n");
            return 2;
        }
        if (!solver::render(levels[0], options, frameWidth, frameHeight, overview, renderPath, &error)) {
            std::fprintf(stderr, "pennivo_solver: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s written\n", renderPath.c_str());
        return 0;
    }

    if (!pathsFrom.empty()) {
        // The coins' ways along the stored shots of the named levels.
        int failures = 0;
        for (const auto& [level, s] : runsfile::solutionsFor(pathsFrom, levels)) {
            std::printf("%s %d \"%s\"\n", level.world.c_str(), level.level, level.name.c_str());
            if (!solver::tracePaths(level, options, s.moves, stdout)) {
                std::printf("  a stored shot was not decided\n");
                ++failures;
            }
        }
        return failures ? 1 : 0;
    }

    if (!robustnessFrom.empty()) {
        // How forgiving the stored shots of the named levels are.
        int failures = 0;
        // The pairs are bound without `const` because the fresh measurement is put into the
        // solution, where `printShots` looks for it.
        for (auto& [level, s] : runsfile::solutionsFor(robustnessFrom, levels)) {
            s.robustness = solver::robustness(level, options, s.moves);
            std::printf("%-8s %2d %-22s shots %zu  par %d  least forgiving %.2f%s\n", level.world.c_str(), level.level,
                        ("\"" + level.name + "\"").c_str(), s.moves.size(), level.par,
                        static_cast<double>(solver::leastShare(s.robustness)),
                        s.robustness.empty() ? "  (the stored shots do not win, or lie off the grid)" : "");
            printShots(s);
            std::fflush(stdout);
            // An empty measurement means the stored shots did not win or lie off the grid. A run
            // that wins with little room is still a success here.
            if (s.robustness.empty()) ++failures;
        }
        return failures ? 1 : 0;
    }

    // Progress goes to the error stream and results to standard output, so the results can be
    // redirected while the progress line stays on the terminal.
    const bool tty = isatty(fileno(stderr));
    const auto started = std::chrono::steady_clock::now();
    // A progress line: on a terminal one line rewritten, else a line now and then.
    int lastShown = -1;
    auto showProgress = [&](const std::string& text) {
        if (!options.progress) return;
        const int seconds = static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
        if (tty) {
            // The spaces at the end wipe out what a slightly longer text before it left on the
            // line.
            std::fprintf(stderr, "\r%s  (%d s)        ", text.c_str(), seconds);
        } else {
            // Time is cut into slots of 30 seconds and one line is written in each: texts at 12 s
            // and 29 s share slot 0, so the second is dropped, and one at 31 s opens slot 1.
            // Starting `lastShown` at -1 lets the very first text through.
            if (seconds / 30 == lastShown) return;
            lastShown = seconds / 30;
            std::fprintf(stderr, "%s  (%d s)\n", text.c_str(), seconds);
        }
        std::fflush(stderr);
    };
    // Has to run before a result is printed, or on a terminal the result would start in the middle
    // of the progress line.
    auto endProgress = [&] {
        if (options.progress && tty) std::fprintf(stderr, "\r%100s\r", "");
    };

    if (!forgivenessFrom.empty()) {
        // How forgiving the stored shots of the named levels are to a player's hand.
        int failures = 0;
        for (auto& [level, s] : runsfile::solutionsFor(forgivenessFrom, levels)) {
            showProgress(level.world + " " + std::to_string(level.level) + ": nudges");
            s.hand = solver::forgiveness(level, options, s.moves);
            endProgress();
            // False for an empty measurement too, so a run without any result counts as a failure.
            const bool full = solver::fullyForgiving(s.hand);
            std::printf("%-8s %2d %-22s shots %zu  nudges that still win %s%s\n", level.world.c_str(), level.level,
                        ("\"" + level.name + "\"").c_str(), s.moves.size(), summed(s.hand).c_str(),
                        full ? "" : "  (a nudge loses)");
            for (size_t i = 0; i < s.moves.size(); ++i)
                std::printf("         shot %zu: %s  nudges %s\n", i + 1, describe(s.moves[i]).c_str(),
                            describe(s.hand, i).c_str());
            std::fflush(stdout);
            if (!full) ++failures;
        }
        return failures ? 1 : 0;
    }

    if (!crossFrom.empty()) {
        // No stored run wins a level it was not made for.
        std::vector<solver::StoredRun> runs;
        // The runs come from `all` and not from the chosen levels, because a named level must also
        // be tested against the runs of levels that were not named.
        for (const auto& [level, s] : runsfile::solutionsFor(crossFrom, all)) runs.push_back(solver::StoredRun{level, s.moves});
        auto named = [&](const solver::LevelRef& l) {
            return std::any_of(levels.begin(), levels.end(),
                               [&](const solver::LevelRef& n) { return n.world == l.world && n.level == l.level; });
        };
        showProgress("every run on every other level");
        // The indices in the wins refer to `runs` and `all` as passed here, and the lines printed
        // below look them up in the same two lists.
        const std::vector<solver::CrossWin> wins = solver::crossReplay(all, runs, options, named);
        endProgress();
        size_t pairs = 0;
        for (const auto& run : runs) {
            for (const auto& level : all) {
                // Counts by the rule that `crossReplay` follows: never a run on its own level, and
                // at least one side named. Each pair counts twice, as stored and mirrored, so 10
                // runs on their 10 levels with nothing named make 10 × 9 × 2 = 180.
                if ((run.level.world != level.world || run.level.level != level.level) && (named(run.level) || named(level)))
                    pairs += 2;
            }
        }
        for (const solver::CrossWin& w : wins) {
            const solver::LevelRef& from = runs[w.run].level;
            const solver::LevelRef& on = all[w.level];
            std::printf("the run of %s %d \"%s\"%s wins %s %d \"%s\" by shot %d\n", from.world.c_str(), from.level,
                        from.name.c_str(), w.mirrored ? ", mirrored," : "", on.world.c_str(), on.level, on.name.c_str(),
                        w.shots);
        }
        std::printf("%zu runs played on other levels (%zu pairs, as stored and mirrored): %zu won\n", runs.size(), pairs,
                    wins.size());
        // A win is the bad outcome of this job: a run copied from another level should not get a
        // player through.
        return wins.empty() ? 0 : 1;
    }

    if (!tableFrom.empty()) {
        const auto stored = runsfile::solutionsFor(tableFrom, levels);
        std::vector<TableRow> rows;
        printTableHead();
        for (const solver::LevelRef& level : levels) {
            const auto run = std::find_if(stored.begin(), stored.end(), [&](const auto& s) {
                return s.first.world == level.world && s.first.level == level.level;
            });
            const std::string tag = level.world + " " + std::to_string(level.level);
            // A level without a stored run is measured all the same, with a null run; `measure`
            // copies what it is given, so the row does not depend on `stored`.
            TableRow row = measure(level, run == stored.end() ? nullptr : &run->second, options, samples, sampleWins,
                                   [&](const std::string& what) { showProgress(tag + ": " + what); });
            endProgress();
            // Each level harder than the one before it in its world.
            const auto before = std::find_if(rows.begin(), rows.end(), [&](const TableRow& r) {
                return r.level.world == level.world && r.level.level == level.level - 1;
            });
            // Equal difficulty fails as well. The comparison needs the forerunner among the rows
            // of this same call: with level 3 named alone, or for the first level of a world,
            // there is nothing to compare and the check is passed over.
            if (before != rows.end() && row.difficulty <= before->difficulty)
                row.failed.push_back("not harder than the level before");
            // Printed after the comparison, since a failure added there has to show in the checks
            // column.
            printTableRow(row);
            rows.push_back(row);
        }
        printOrders(rows);
        const int seconds = static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
        std::printf("%zu levels in %d s\n", rows.size(), seconds);
        return std::all_of(rows.begin(), rows.end(), [](const TableRow& r) { return r.failed.empty(); }) ? 0 : 1;
    }

    std::vector<std::pair<solver::LevelRef, solver::Solution>> solved;
    bool allGood = true;
    for (size_t n = 0; n < levels.size(); ++n) {
        const solver::LevelRef& level = levels[n];
        const std::string tag = level.world + " " + std::to_string(level.level);
        auto progress = [&](const std::string& text) {
            showProgress("[" + std::to_string(n + 1) + "/" + std::to_string(levels.size()) + "] " + tag + ": " + text);
        };
        solver::Solution s = solver::solve(level, options, progress);
        endProgress();
        // A found solution must win again from a fresh start, as the test will replay it.
        if (!s.moves.empty()) {
            int stars = 0;
            // The win must come with the last shot: -1 for a failed replay and a win on an earlier
            // shot both count as a mismatch.
            if (solver::replay(level, options, s.moves, &stars) != static_cast<int>(s.moves.size())) {
                std::printf("%s: the found solution did not win again from a fresh start\n", tag.c_str());
                // Emptying the moves makes the level count as unsolved from here on: the line
                // below says "none" and the exit status becomes 1.
                s.moves.clear();
            }
        }
        const bool firstOfWorld = level.level == 0;
        // "best" is the length of the run that was kept and "fewest" that of the shortest win
        // found. They differ when a longer run was preferred, for instance best 3 with fewest 2
        // where no two-shot win survives every nudge. With `--single` an empty run shows as "-"
        // because the lack of one is no failure there.
        std::printf("%-8s %2d %-22s best %s  fewest %s  par %d  single-shot winnable: %s  stars %d/%d  least forgiving "
                    "%.2f  nudges %s\n",
                    level.world.c_str(), level.level, ("\"" + level.name + "\"").c_str(),
                    s.moves.empty() ? (options.singleOnly ? "-" : "none") : std::to_string(s.moves.size()).c_str(),
                    s.fewest > 0 ? std::to_string(s.fewest).c_str() : "-", level.par, s.singleShotWin ? "yes" : "no",
                    s.stars, level.stars, static_cast<double>(solver::leastShare(s.robustness)), summed(s.hand).c_str());
        printShots(s);
        std::fflush(stdout);
        // With `--single` the verdict rests on the single-shot check alone, and a world's first
        // level is exempt; otherwise every level has to end with a run.
        if (options.singleOnly) {
            if (s.singleShotWin && !firstOfWorld) allGood = false;
        } else if (s.moves.empty()) {
            allGood = false;
        }
        // Unsolved levels are added too, with empty moves, so the writer sees every level this
        // call worked on.
        solved.emplace_back(level, s);
    }
    const int seconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
    std::printf("%zu levels in %d s\n", levels.size(), seconds);
    if (!writePath.empty()) {
        // Writing waits until all levels are done and happens even if some were not solved. `all`
        // goes along because the file may hold runs of shipped levels outside this selection,
        // which are to be kept.
        if (!runsfile::write(writePath, options.grid.stepDegrees, solved, all)) {
            std::fprintf(stderr, "pennivo_solver: cannot write %s\n", writePath.c_str());
            return 1;
        }
        std::printf("solutions written to %s\n", writePath.c_str());
    }
    return allGood ? 0 : 1;
}
