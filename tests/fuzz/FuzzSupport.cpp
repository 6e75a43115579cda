/*
 * Gives fuzz targets one long-lived engine, helpers for files and seeds, checks on results, and a
 * reader that turns raw input into values. setUpEngineOnce has to run first: it creates the engine
 * and the temporary work folder that the other helpers share for the life of the process. Between
 * inputs, endScenes and drainAutorelease clear what the last one left. A failed check aborts,
 * which is how the fuzzer notices a bad input. For plists, plistAsWritten works out what should
 * survive a write and a read, and sameValue compares it with the outcome.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <cmath>
#include <memory>

#include "EngineState.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/TestEngine.h"

namespace fuzz {

namespace {

// Ends with a slash, so a file name can be appended directly; empty until setUpEngineOnce has run.
std::string s_workDir;
// Never deleted, so that the engine outlives all inputs. endScenes takes the view from it.
engine::TestEngine* s_testEngine = nullptr;

}  // namespace

void setUpEngineOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    // Thousands of inputs a second would flood the terminal; the log stays silent unless asked.
    if (!std::getenv("PENNIVO_FUZZ_LOG")) engine::setLogSink([](const std::string&) {});
    s_testEngine = new engine::TestEngine();
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-fuzz-XXXXXX").string();
    // mkdtemp writes the real name over the XXXXXX, so it needs a writable string, and `pattern`
    // is the folder's path from here on.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    s_workDir = pattern + "/";
    // The folder goes when the process ends, however libFuzzer ends it.
    std::atexit([] {
        std::error_code ignored;
        // With an error code the call reports trouble there instead of throwing; an exception
        // leaving an exit handler would terminate the process.
        std::filesystem::remove_all(s_workDir, ignored);
    });
    testsupport::useShippedResources();
    engine::FileUtils::getInstance()->setWritablePath(s_workDir + "writable/");
    std::filesystem::create_directories(s_workDir + "writable/");
    engine::Director::getInstance()->setContentScaleFactor(testsupport::kShippedContentScale);
    engine::UserDefault::resetForTests();
    // The resource set as the game stores it at start-up (the track pictures' scale follows it).
    engine::UserDefault::getInstance()->setStringForKey("kUDResourcePath", "resources-iphonehd");
    // A fixed clock lets an input that failed once see the same time when it is run again.
    engine::Clock::setManual(0, 1767225600);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
}

const std::string& workDir() { return s_workDir; }

void endScenes() {
    engine::Director* director = engine::Director::getInstance();
    director->resetForTests();
    // The view and the scale are set after the reset, so the next input meets the director as
    // set-up left it.
    director->setOpenGLView(s_testEngine->getView());
    director->setContentScaleFactor(testsupport::kShippedContentScale);
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void searchFirst(const std::string& folder) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // Makes repeated calls harmless: called for input after input, the list does not grow.
    if (!paths.empty() && paths.front() == folder) return;
    paths.insert(paths.begin(), folder);
    files->setSearchPaths(paths);
}

// Returns at once unless the variable is set and there is an argument. Otherwise the last argument
// is read as the source text and the process ends here, before any fuzzing.
void writeSeedsWhenAsked(int argc, char** argv, void (*write)(const std::string& folder, const std::string& text)) {
    const char* folder = std::getenv("PENNIVO_FUZZ_WRITE_SEEDS");
    if (!folder || argc < 2) return;
    std::ifstream in(argv[argc - 1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Deletes the whole folder named by the variable, so seeds from an earlier run do not stay
    // among the new ones.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    write(folder, text);
    std::exit(0);
}

// The choice bytes are followed by the text with no length or separator. A Reader that takes
// choice.size() bytes and then calls rest() gets the text back.
void writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& choice,
               const std::string& text) {
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(choice.data()), static_cast<std::streamsize>(choice.size()));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void checkFrameInside(const engine::SpriteFrame& frame, const engine::Size& extent) {
    const engine::Rect& rect = frame.getRect();
    // The rect keeps the unturned size, so a rotated 20 x 10 frame takes up 10 across and 20 down
    // in the picture.
    const float w = frame.isRotated() ? rect.size.height : rect.size.width;
    const float h = frame.isRotated() ? rect.size.width : rect.size.height;
    FUZZ_CHECK(std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y));
    FUZZ_CHECK(std::isfinite(w) && std::isfinite(h) && w > 0.f && h > 0.f);
    FUZZ_CHECK(rect.origin.x >= 0.f && rect.origin.y >= 0.f);
    // The half unit allows for rounding when pixels were turned into points.
    FUZZ_CHECK(rect.origin.x + w <= extent.width + 0.5f && rect.origin.y + h <= extent.height + 0.5f);
    FUZZ_CHECK(std::isfinite(frame.getOffset().x) && std::isfinite(frame.getOffset().y));
    FUZZ_CHECK(std::isfinite(frame.getOriginalSize().width) && std::isfinite(frame.getOriginalSize().height));
}

void drainAutorelease() {
    // Releasing objects can put new ones into the pool, so one pass may not be enough. The limit
    // of 8 keeps a pool that refills itself from hanging the run.
    for (int i = 0; i < 8 && engine::AutoreleasePool::getInstance()->size() > 0; ++i) {
        engine::AutoreleasePool::getInstance()->clear();
    }
}

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: check failed: %s\n", what);
    std::abort();
}

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// XML cannot hold a NUL, so "a\0b" is expected back as "ab".
std::string withoutNul(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
}

// Applies to containers alone: a string or number at the limit is kept, while a map or list
// already inside kMaxDepth containers is dropped.
bool tooDeep(const Value& value, int depth) {
    return (value.getType() == Value::Type::MAP || value.getType() == Value::Type::VECTOR) &&
           depth >= engine::Plist::kMaxDepth;
}

// `depth` counts the containers around the value.
Value expected(const Value& value, int depth) {
    switch (value.getType()) {
        case Value::Type::STRING: return Value(withoutNul(value.asString()));
        // A plist has one kind of real, so a float comes back as a double with the float's
        // rounding: 0.1f is expected as about 0.1000000015, not 0.1.
        case Value::Type::FLOAT: return Value(static_cast<double>(value.asFloat()));
        case Value::Type::VECTOR: {
            ValueVector out;
            for (const Value& item : value.asValueVector()) {
                // Dropped items leave no gap: [null, 1] is expected as [1].
                if (!item.isNull() && !tooDeep(item, depth + 1)) out.push_back(expected(item, depth + 1));
            }
            return Value(std::move(out));
        }
        case Value::Type::MAP: {
            ValueMap out;
            {
                // A key without NUL wins over one that equals it once NULs are left out; of
                // those, the first in sorted order.
                for (const auto& entry : value.asValueMap()) {
                    if (!entry.second.isNull() && !tooDeep(entry.second, depth + 1) &&
                        entry.first.find('\0') == std::string::npos) {
                        out[entry.first] = expected(entry.second, depth + 1);
                    }
                }
                std::vector<const ValueMap::value_type*> withNul;
                for (const auto& entry : value.asValueMap()) {
                    if (!entry.second.isNull() && !tooDeep(entry.second, depth + 1) &&
                        entry.first.find('\0') != std::string::npos) {
                        withNul.push_back(&entry);
                    }
                }
                // Sorting makes the winner independent of the map's own order. "\0a" and "a\0"
                // both become "a"; "\0a" sorts first and wins, unless a plain "a" is already
                // there.
                std::sort(withNul.begin(), withNul.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
                for (const auto* entry : withNul) {
                    const std::string key = withoutNul(entry->first);
                    if (out.count(key) == 0) out[key] = expected(entry->second, depth + 1);
                }
            }
            return Value(std::move(out));
        }
        default: return value;
    }
}

}  // namespace

// NaN never equals itself, so two NaN reals are taken as equal.
bool sameValue(const Value& a, const Value& b) {
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Value::Type::DOUBLE: {
            const double x = a.asDouble(), y = b.asDouble();
            return (std::isnan(x) && std::isnan(y)) || x == y;
        }
        case Value::Type::VECTOR: {
            const ValueVector& x = a.asValueVector();
            const ValueVector& y = b.asValueVector();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i) {
                if (!sameValue(x[i], y[i])) return false;
            }
            return true;
        }
        case Value::Type::MAP: {
            const ValueMap& x = a.asValueMap();
            const ValueMap& y = b.asValueMap();
            // With equal sizes, finding all keys of `x` in `y` also shows that `y` has no extra
            // ones.
            if (x.size() != y.size()) return false;
            for (const auto& entry : x) {
                auto found = y.find(entry.first);
                if (found == y.end() || !sameValue(entry.second, found->second)) return false;
            }
            return true;
        }
        default: return a == b;
    }
}

Value plistAsWritten(const Value& value) { return expected(value, 0); }

// Past the end it gives 0 and stays put, so a short input still yields values instead of failing.
uint8_t Reader::byte() { return _pos < _size ? _data[_pos++] : 0; }

std::string Reader::text() {
    // The length takes two bytes, low one first: 2 then 1 mean 258. Separate statements fix the
    // order of the two reads.
    size_t length = byte();
    length |= static_cast<size_t>(byte()) << 8;
    // A length beyond the end is cut to what is left: 258 asked with 10 bytes remaining gives 10.
    if (length > _size - std::min(_pos, _size)) length = _size - std::min(_pos, _size);
    std::string out(reinterpret_cast<const char*>(_data) + _pos, length);
    _pos += length;
    return out;
}

std::string Reader::rest() {
    std::string out;
    if (_pos < _size) out.assign(reinterpret_cast<const char*>(_data) + _pos, _size - _pos);
    // Leaves the reader at the end, so later calls give zeros and empty texts.
    _pos = _size;
    return out;
}

}  // namespace fuzz
