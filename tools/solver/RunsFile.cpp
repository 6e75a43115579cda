/*
 * Keeps the winning shots of the levels in a JSON file that is read leniently and rewritten whole.
 * write merges new solutions with those already stored, which it gets through solutionsFor and
 * read, and holds a file lock from the reading to the end of the writing. renumber instead carries
 * stored entries over to a changed level list. The merge knows a level by world and number,
 * renumber by world and name. Both finish in writeEntries, which puts the entries in the order of
 * the level list.
 */
#include "RunsFile.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace runsfile {

namespace {

// These helpers test for the key before its type, because rapidjson asserts on a missing member;
// the value passed in must already be known to be an object.
bool isInt(const rapidjson::Value& v, const char* key) { return v.HasMember(key) && v[key].IsInt(); }
bool isString(const rapidjson::Value& v, const char* key) { return v.HasMember(key) && v[key].IsString(); }
// Accepts whole numbers too, so an angle written as 45 is as good as 45.0.
bool isNumber(const rapidjson::Value& v, const char* key) { return v.HasMember(key) && v[key].IsNumber(); }

/// The place of a level in the level file (the end for one it does not hold).
long placeOf(const std::vector<solver::LevelRef>& all, const std::string& world, int level) {
    return std::find_if(all.begin(), all.end(),
                        [&](const solver::LevelRef& a) { return a.world == world && a.level == level; }) -
           all.begin();
}

bool writeEntries(const std::string& path, float directionStep, std::vector<Entry> entries,
                  const std::vector<solver::LevelRef>& all) {
    // Levels missing from the list share the place all.size() and come last; the stable sort keeps
    // them in the order they came in.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return placeOf(all, a.world, a.level) < placeOf(all, b.world, b.level);
    });
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 1);
    w.StartObject();
    w.Key("comment");
    w.String("Winning shots of every level, written by pennivo_solver --write; angles in degrees "
             "counter-clockwise from the screen's right, pulls as shares of the longest pull.");
    w.Key("directionStep");
    w.Double(directionStep);
    w.Key("levels");
    w.StartArray();
    for (const Entry& e : entries) {
        // An entry without shots is not written, so a stored level whose shots could not be read
        // disappears at the next write.
        if (e.moves.empty()) continue;
        w.StartObject();
        w.Key("world");
        w.String(e.world.c_str());
        w.Key("level");
        w.Int(e.level);
        w.Key("name");
        w.String(e.name.c_str());
        w.Key("stars");
        w.Int(e.stars);
        if (e.fewest > 0) {
            w.Key("fewest");
            w.Int(e.fewest);
        }
        w.Key("shots");
        w.StartArray();
        for (const solver::Move& m : e.moves) {
            w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
            w.StartObject();
            w.Key("coin");
            w.Int(m.coin);
            w.Key("angle");
            w.Double(static_cast<double>(m.angle));
            w.Key("pull");
            // Rounding is done in double to keep the file tidy: 0.8f widens to about 0.800000012
            // and is written as 0.8. Anything finer than a hundredth is lost, so a replay from the
            // file uses the rounded pull.
            w.Double(std::round(static_cast<double>(m.pull) * 100.0) / 100.0);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // The file is truncated and refilled in place, not replaced by a new one, so the lock that
    // write holds stays on the very file other solvers open.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << buffer.GetString() << "\n";
    return static_cast<bool>(out);
}

}  // namespace

// A missing file, broken JSON and a file without levels all give an empty list; a caller that has
// to tell them apart must check for itself, as renumber does for a missing file.
std::vector<Entry> read(const std::string& path) {
    std::vector<Entry> entries;
    std::ifstream in(path, std::ios::binary);
    if (!in) return entries;
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("levels") || !doc["levels"].IsArray()) return entries;
    for (const auto& entry : doc["levels"].GetArray()) {
        // World, level and the shots array are required, and an entry lacking one is skipped
        // whole. Name, stars and fewest are optional and keep the defaults of Entry.
        if (!entry.IsObject() || !isString(entry, "world") || !isInt(entry, "level") || !entry.HasMember("shots") ||
            !entry["shots"].IsArray())
            continue;
        Entry e;
        e.world = entry["world"].GetString();
        e.level = entry["level"].GetInt();
        if (isString(entry, "name")) e.name = entry["name"].GetString();
        if (isInt(entry, "stars")) e.stars = entry["stars"].GetInt();
        if (isInt(entry, "fewest")) e.fewest = entry["fewest"].GetInt();
        for (const auto& shot : entry["shots"].GetArray()) {
            // A malformed shot is dropped by itself; the shots around it stay in their order.
            if (!shot.IsObject() || !isInt(shot, "coin") || !isNumber(shot, "angle") || !isNumber(shot, "pull")) continue;
            e.moves.push_back(solver::Move{shot["coin"].GetInt(), shot["angle"].GetFloat(), shot["pull"].GetFloat()});
        }
        entries.push_back(e);
    }
    return entries;
}

std::vector<std::pair<solver::LevelRef, solver::Solution>> solutionsFor(
    const std::string& path, const std::vector<solver::LevelRef>& levels,
    const std::vector<std::pair<solver::LevelRef, solver::Solution>>& except) {
    std::vector<std::pair<solver::LevelRef, solver::Solution>> kept;
    for (const Entry& e : read(path)) {
        auto same = [&](const solver::LevelRef& l) { return l.world == e.world && l.level == e.level; };
        const auto level = std::find_if(levels.begin(), levels.end(), same);
        // Leaves out entries whose level is not in the list, and those in `except`, so that a
        // fresh solution replaces the stored one instead of standing beside it.
        if (level == levels.end() ||
            std::any_of(except.begin(), except.end(), [&](const auto& s) { return same(s.first); }))
            continue;
        solver::Solution s;
        s.stars = e.stars;
        s.fewest = e.fewest;
        s.moves = e.moves;
        // The level comes from the caller's list and not from the file, so a name that changed
        // there is the one written back.
        kept.emplace_back(*level, s);
    }
    return kept;
}

bool write(const std::string& path, float directionStep, std::vector<std::pair<solver::LevelRef, solver::Solution>> solved,
           const std::vector<solver::LevelRef>& all) {
    // Solvers of different levels may write the same file as they finish: one at a time (a lock on
    // the file itself), each reading what the others wrote before it.
    const int lock = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    // Waits until no other solver holds the lock. A flock belongs to this descriptor, so the
    // streams that open and close the same file below do not release it. If the open has just
    // created the file, it is empty, fails to parse and adds nothing to the merge.
    if (lock >= 0) flock(lock, LOCK_EX);
    // With levels 1, 2 and 3 stored and 2 newly solved, 1 and 3 are added here and the old 2 is
    // not. The list is complete before the loop starts, so appending to `solved` does not disturb
    // it.
    for (auto& entry : solutionsFor(path, all, solved)) solved.push_back(entry);
    std::vector<Entry> entries;
    for (const auto& [level, s] : solved) {
        Entry e;
        e.world = level.world;
        e.level = level.level;
        e.name = level.name;
        e.stars = s.stars;
        e.fewest = s.fewest;
        e.moves = s.moves;
        entries.push_back(e);
    }
    const bool written = writeEntries(path, directionStep, entries, all);
    if (lock >= 0) {
        // By now writeEntries has returned and its stream is closed, so the next holder of the
        // lock finds the text flushed.
        flock(lock, LOCK_UN);
        ::close(lock);
    }
    return written;
}

bool renumber(const std::string& path, float directionStep, const std::vector<solver::LevelRef>& all,
              std::vector<std::string>* dropped) {
    // Opened just to tell a missing file, which is a failure, from one without entries, which read
    // would report in the same way.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) return false;
    std::vector<Entry> entries;
    for (Entry e : read(path)) {
        // The stored number may be out of date, so world and name identify the level: an entry
        // stored as level 5 whose name now stands at level 7 is written as 7.
        const auto level = std::find_if(all.begin(), all.end(), [&](const solver::LevelRef& l) {
            return l.world == e.world && l.name == e.name;
        });
        // An entry whose name is gone from the list is not written back; its world and name go to
        // `dropped` if the caller passed a list for them.
        if (level == all.end()) {
            if (dropped) dropped->push_back(e.world + " \"" + e.name + "\"");
            continue;
        }
        e.level = level->level;
        entries.push_back(e);
    }
    return writeEntries(path, directionStep, entries, all);
}

}  // namespace runsfile
