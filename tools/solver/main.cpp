// pennivo_solver: plays the shipped levels headless through the level scene and finds, over a
// grid of shots a person can aim, the fewest shots that win each level.
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Solver.h"
#include "engine/base/Log.h"

namespace {

// Printed to standard output by --help. The defaults quoted here are typed by hand, so they change
// together with those of solver::Options and the frame size in main, and the digits listed for
// --trace follow the order of solver::Outcome.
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
    "  --jobs N          worker processes playing shots at once (default 5)\n"
    "  --max-shots N     longest solution searched (default 4)\n"
    "  --beam N          lies kept from one shot count to the next by each of the two\n"
    "                    rankings (default 3)\n"
    "  --step DEG        direction step of the grid in degrees (default 4)\n"
    "  --single          only check whether a single shot of the grid wins; the exit status is 1\n"
    "                    when one wins a level other than the first of its world\n"
    "  --all-stars       on a level of three stars, search on past a shorter win for a longer\n"
    "                    one that collects all three (the shorter win is kept if none is found)\n"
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
    "Exit status 0 when every level was solved (and, with --single, passed the check), 1\n"
    "otherwise, 2 on bad use.\n";

// Reads a whole number from 1 to 1000 and leaves `out` untouched when it refuses, so the option
// keeps its default until the caller reports the error.
bool parseInt(const char* text, int* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // strtol stops at the first character it cannot use, so "12x" leaves `*end` at the x and is
    // refused. Empty text yields 0 and fails the lower bound, and a number too long for a long is
    // clamped to an end of its range, which the bounds also catch.
    if (!end || *end || v < 1 || v > 1000) return false;
    *out = static_cast<int>(v);
    return true;
}

// The angle is padded to five characters so that the shots of a list line up: coin 1 at 48 degrees
// with pull 0.85 gives "coin 1,  48.0 deg, pull 0.85".
std::string describe(const solver::Move& m) {
    char text[96];
    std::snprintf(text, sizeof text, "coin %d, %5.1f deg, pull %.2f", m.coin, m.angle, m.pull);
    return text;
}

/// "5/8" for a shot whose neighbours were played, "-" for one whose were not.
std::string describe(const std::vector<solver::ShotRobustness>& robustness, size_t shot) {
    // The size test comes first because a solution may carry no robustness at all, as one just
    // read from a stored file does; its shots then show "-" instead of reading past the end.
    if (shot >= robustness.size() || robustness[shot].neighbours == 0) return "-";
    return std::to_string(robustness[shot].same) + "/" + std::to_string(robustness[shot].neighbours);
}

/// The per-shot lines of a level's table entry.
void printShots(const solver::Solution& s) {
    // Shots are numbered from 1 for the reader, while `moves` and `robustness` share the index
    // from 0.
    for (size_t i = 0; i < s.moves.size(); ++i)
        std::printf("         shot %zu: %s  forgiving %s\n", i + 1, describe(s.moves[i]).c_str(),
                    describe(s.robustness, i).c_str());
}

/// The entries of an existing solutions file for levels of `all` that `solved` does not hold,
/// so that solving some levels keeps the stored shots of the others.
std::vector<std::pair<solver::LevelRef, solver::Solution>> keptSolutions(
    const std::string& path, const std::vector<solver::LevelRef>& all,
    const std::vector<std::pair<solver::LevelRef, solver::Solution>>& solved) {
    // main also calls this with the chosen levels as `all` and nothing as `solved`, which turns it
    // into a plain reader of the stored shots of just those levels.
    std::vector<std::pair<solver::LevelRef, solver::Solution>> kept;
    std::ifstream in(path, std::ios::binary);
    // No file yet simply means nothing to keep, so the first --write to a new path works.
    if (!in) return kept;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    // The members are tested before they are fetched, since RapidJSON's operator[] asserts on a
    // name that is not there. A file that does not parse or has no "levels" array yields no
    // entries.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("levels") || !doc["levels"].IsArray()) return kept;
    for (const auto& entry : doc["levels"].GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("world") || !entry.HasMember("level") || !entry.HasMember("shots"))
            continue;
        const std::string world = entry["world"].GetString();
        const int index = entry["level"].GetInt();
        auto same = [&](const solver::LevelRef& l) { return l.world == world && l.level == index; };
        // An entry is tied to a level by world and number alone; the stored name plays no part.
        // Entries whose level is not in `all` are dropped.
        const auto level = std::find_if(all.begin(), all.end(), same);
        // A result of this run takes precedence over the stored one, so the level does not end up
        // in the file twice.
        if (level == all.end() ||
            std::any_of(solved.begin(), solved.end(), [&](const auto& s) { return same(s.first); }))
            continue;
        // Only the stars and the shots are restored. Robustness and the search counts stay at
        // their defaults, so a caller that wants them must work them out again.
        solver::Solution s;
        s.stars = entry["stars"].GetInt();
        for (const auto& shot : entry["shots"].GetArray())
            s.moves.push_back(solver::Move{shot["coin"].GetInt(), shot["angle"].GetFloat(), shot["pull"].GetFloat()});
        // The level's name and par come from the current level file, not from the entry, so a
        // renamed level is written back under its new name.
        kept.emplace_back(*level, s);
    }
    return kept;
}

// Merges this run's results with the stored ones and writes the whole file anew. `solved` is taken
// by value because it is extended and sorted here, while the caller's list stays as it was.
bool writeSolutions(const std::string& path, const solver::Options& options,
                    std::vector<std::pair<solver::LevelRef, solver::Solution>> solved,
                    const std::vector<solver::LevelRef>& all) {
    // This has to come before the output stream is opened, because opening it empties the very
    // file the kept entries are read from.
    for (auto& entry : keptSolutions(path, all, solved)) solved.push_back(entry);
    // In the level file's order.
    auto order = [&all](const solver::LevelRef& l) {
        // The rank is the level's distance from the start of `all`. A level not found there would
        // get the size of `all` and so sort behind the others.
        return std::find_if(all.begin(), all.end(),
                            [&](const solver::LevelRef& a) { return a.world == l.world && a.level == l.level; }) -
               all.begin();
    };
    // Kept entries were appended behind the new ones. If this run solved the third level and the
    // first two were kept, the ranks stand as 2, 0, 1 before the sort and 0, 1, 2 after it.
    std::sort(solved.begin(), solved.end(),
              [&](const auto& a, const auto& b) { return order(a.first) < order(b.first); });
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 1);
    w.StartObject();
    w.Key("comment");
    w.String("Winning shots of every level, written by pennivo_solver --write; angles in degrees "
             "counter-clockwise from the screen's right, pulls as shares of the longest pull.");
    w.Key("directionStep");
    w.Double(options.grid.stepDegrees);
    w.Key("levels");
    w.StartArray();
    for (const auto& [level, s] : solved) {
        // An unsolved level gets no entry, so a level's "shots" array in the file is never empty.
        if (s.moves.empty()) continue;
        w.StartObject();
        w.Key("world");
        w.String(level.world.c_str());
        w.Key("level");
        w.Int(level.level);
        w.Key("name");
        w.String(level.name.c_str());
        w.Key("stars");
        w.Int(s.stars);
        w.Key("shots");
        w.StartArray();
        for (const solver::Move& m : s.moves) {
            // Affects layout only: array elements follow each other on the same line, while the
            // members of each object keep lines of their own. The writer holds on to the option
            // once it is set.
            w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
            w.StartObject();
            w.Key("coin");
            w.Int(m.coin);
            w.Key("angle");
            w.Double(static_cast<double>(m.angle));
            w.Key("pull");
            // Rounding to hundredths removes the tail a float gains when widened: 0.85f becomes
            // 0.8500000238, times 100 rounds to 85, and 0.85 is written. A grid pull with more
            // than two decimals would not survive this; 0.625 would be stored as 0.63.
            w.Double(std::round(static_cast<double>(m.pull) * 100.0) / 100.0);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << buffer.GetString() << "\n";
    // A stream that could not be opened stays in a failed state through the output above, so this
    // one test reports that case too.
    return static_cast<bool>(out);
}

}  // namespace

// Reads the options, picks the levels, then does one job: --render, --paths and --robustness are
// tried in that order and each returns, so the search and --write are reached only without them.
// Results go to standard output, progress and errors to the error stream.
int main(int argc, char** argv) {
    solver::Options options;
    options.resourceDir = PENNIVO_RESOURCE_DIR;
    std::string writePath;
    std::string renderPath;
    std::string pathsFrom;
    std::string robustnessFrom;
    int frameWidth = 720, frameHeight = 960;
    bool overview = false;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves the loop's own index on, so the value is not read again as an option or a level
        // name. The next argument is taken whatever it looks like, even with a leading dash; when
        // there is none, the program ends here with status 2.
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
        } else if (arg == "--jobs" || arg == "--max-shots" || arg == "--beam") {
            // Only three names reach this branch, so whatever is neither --jobs nor --beam is
            // --max-shots.
            int* target = arg == "--jobs" ? &options.jobs : arg == "--beam" ? &options.beam : &options.maxShots;
            if (!parseInt(value(arg.c_str()), target)) {
                std::fprintf(stderr, "pennivo_solver: %s needs a whole number from 1 to 1000\n", arg.c_str());
                return 2;
            }
        } else if (arg == "--step") {
            const float step = std::strtof(value("--step"), nullptr);
            // Written as a negation so that NaN is refused as well; text that is no number reads
            // as 0 and fails the lower bound. The grid divides 360 by this step: 4 degrees gives
            // 90 directions and, with three coins and four pulls, 1080 shots, while 0.5 degrees
            // gives 720 directions.
            if (!(step >= 0.5f && step <= 45.f)) {
                std::fprintf(stderr, "pennivo_solver: --step needs degrees from 0.5 to 45\n");
                return 2;
            }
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
            // Both numbers must be read. Without the count test, "800" would set the width, leave
            // the height at its default and pass the bounds.
            if (std::sscanf(value("--frame"), "%dx%d", &frameWidth, &frameHeight) != 2 || frameWidth < 64 ||
                frameHeight < 64 || frameWidth > 4096 || frameHeight > 4096) {
                std::fprintf(stderr, "pennivo_solver: --frame needs WxH, 64 to 4096 pixels each\n");
                return 2;
            }
        } else if (arg == "--paths") {
            pathsFrom = value("--paths");
        } else if (arg == "--robustness") {
            robustnessFrom = value("--robustness");
        } else if (arg == "--overview") {
            overview = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--quiet") {
            // Must stay behind the known options, since it catches whatever else starts with a
            // dash; the rest are level names.
            options.progress = false;
        } else if (!arg.empty() && arg[0] == '-') {
            std::fprintf(stderr, "pennivo_solver: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        } else {
            wanted.push_back(arg);
        }
    }
    // The coins' spin frames log a line per change; the search keeps the log quiet.
    engine::setLogSink([](const std::string&) {});

    std::string error;
    // An empty list is the sign of failure here, with the reason in `error`.
    const std::vector<solver::LevelRef> all = solver::readLevels(options.resourceDir, &error);
    if (all.empty()) {
        std::fprintf(stderr, "pennivo_solver: %s\n", error.c_str());
        return 1;
    }
    std::vector<solver::LevelRef> levels;
    for (const auto& level : all) {
        bool take = wanted.empty();
        for (const std::string& w : wanted) {
            // Names are compared as whole text, so "WORLD:3" matches level 3 but "WORLD:03" does
            // not. Walking the level file outside and the names inside keeps the file's order and
            // takes a level once even when it is named twice.
            if (w == level.world || w == level.world + ":" + std::to_string(level.level)) take = true;
        }
        if (take) levels.push_back(level);
    }
    if (levels.empty()) {
        std::fprintf(stderr, "pennivo_solver: no level matches\n");
        return 2;
    }

    if (!renderPath.empty()) {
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
        // The loop follows the order of the stored file, and a chosen level without a stored entry
        // does not appear in it.
        for (const auto& [level, s] : keptSolutions(pathsFrom, levels, {})) {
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
        // The returned list lives as long as the loop, so the reference can be used to fill in the
        // robustness that the stored file does not hold.
        for (auto& [level, s] : keptSolutions(robustnessFrom, levels, {})) {
            s.robustness = solver::robustness(level, options, s.moves);
            std::printf("%-8s %2d %-22s shots %zu  par %d  least forgiving %.2f%s\n", level.world.c_str(), level.level,
                        ("\"" + level.name + "\"").c_str(), s.moves.size(), level.par,
                        static_cast<double>(solver::leastShare(s.robustness)),
                        s.robustness.empty() ? "  (the stored shots do not win, or lie off the grid)" : "");
            printShots(s);
            std::fflush(stdout);
            // An empty result means the shots did not win or lie off the grid. It makes the exit
            // status 1, but the remaining levels are still measured.
            if (s.robustness.empty()) ++failures;
        }
        return failures ? 1 : 0;
    }

    // On a terminal the progress line is rewritten in place; in a log file the carriage returns
    // would pile up, so separate, rarer lines are printed there.
    const bool tty = isatty(fileno(stderr));
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::pair<solver::LevelRef, solver::Solution>> solved;
    bool allGood = true;
    for (size_t n = 0; n < levels.size(); ++n) {
        const solver::LevelRef& level = levels[n];
        const std::string tag = level.world + " " + std::to_string(level.level);
        // Starts below any real value and anew for each level, so the first report of a level is
        // printed even if the previous level reported moments ago.
        int lastPercent = -1;
        auto progress = [&](const std::string& text) {
            if (!options.progress) return;
            const int seconds = static_cast<int>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
            if (tty) {
                // The carriage return goes back to the start of the line, and the trailing spaces
                // cover what a slightly longer text left behind.
                std::fprintf(stderr, "\r[%zu/%zu] %s: %s  (%d s)   ", n + 1, levels.size(), tag.c_str(), text.c_str(),
                             seconds);
            } else {
                // Without a terminal, a line now and then.
                const int percent = seconds / 30;
                // The value compared counts half minutes since the whole run began, not a
                // percentage: 29 s gives 0, 30 s gives 1, 65 s gives 2. Each value lets one line
                // through per level.
                if (percent == lastPercent) return;
                lastPercent = percent;
                std::fprintf(stderr, "[%zu/%zu] %s: %s  (%d s)\n", n + 1, levels.size(), tag.c_str(), text.c_str(),
                             seconds);
            }
            std::fflush(stderr);
        };
        solver::Solution s = solver::solve(level, options, progress);
        // Blanks the progress line so that the table line printed next starts on a clean row.
        if (options.progress && tty) std::fprintf(stderr, "\r%80s\r", "");
        // A found solution must win again from a fresh start, as the test will replay it.
        if (!s.moves.empty()) {
            int stars = 0;
            // replay gives the number of shots after which the level was won, so equality demands
            // a win with exactly the last shot; an earlier win or -1 is refused. Clearing the
            // moves makes the level count as unsolved below and keeps it out of the written file.
            if (solver::replay(level, options, s.moves, &stars) != static_cast<int>(s.moves.size())) {
                std::printf("%s: the found solution did not win again from a fresh start\n", tag.c_str());
                s.moves.clear();
            }
        }
        const bool firstOfWorld = level.level == 0;
        // In the "best" column "-" means that --single found no winning shot, which is no failure
        // there, while "none" means that the full search found no solution.
        std::printf("%-8s %2d %-22s best %s  par %d  single-shot winnable: %s  stars %d/%d  least forgiving %.2f\n",
                    level.world.c_str(), level.level, ("\"" + level.name + "\"").c_str(),
                    s.moves.empty() ? (options.singleOnly ? "-" : "none") : std::to_string(s.moves.size()).c_str(),
                    level.par, s.singleShotWin ? "yes" : "no", s.stars, level.stars,
                    static_cast<double>(solver::leastShare(s.robustness)));
        printShots(s);
        std::fflush(stdout);
        if (options.singleOnly) {
            // With --single the sense is reversed: a win counts against the level, except for
            // level 0 of a world, and a level without one passes.
            if (s.singleShotWin && !firstOfWorld) allGood = false;
        } else if (s.moves.empty()) {
            allGood = false;
        }
        solved.emplace_back(level, s);
    }
    const int seconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
    std::printf("%zu levels in %d s\n", levels.size(), seconds);
    if (!writePath.empty()) {
        // Written once, after the last level, so a run broken off earlier leaves the old file
        // alone. It gets `all` and not `levels`: with the chosen levels only, the stored shots of
        // every other level would be dropped.
        if (!writeSolutions(writePath, options, solved, all)) {
            std::fprintf(stderr, "pennivo_solver: cannot write %s\n", writePath.c_str());
            return 1;
        }
        std::printf("solutions written to %s\n", writePath.c_str());
    }
    return allGood ? 0 : 1;
}
