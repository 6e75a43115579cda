/*
 * Groundwork for fuzz targets: it starts the engine once per process, gives it a temporary folder
 * to write to, and cuts raw input bytes into values. setUpEngineOnce must run first, since workDir
 * is empty until then. A failed check aborts the process, which libFuzzer reports as a crash.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>

#include "EngineState.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/UserDefault.h"
#include "engine/testing/TestEngine.h"

namespace fuzz {

namespace {

std::string s_workDir;

}  // namespace

void setUpEngineOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    // Thousands of inputs a second would flood the terminal; the log stays silent unless asked.
    if (!std::getenv("PENNIVO_FUZZ_LOG")) engine::setLogSink([](const std::string&) {});
    // The engine is never deleted, so it stays alive for all inputs.
    static engine::TestEngine* testEngine = new engine::TestEngine();
    (void)testEngine;
    // mkdtemp replaces the six X characters in place, so the path needs a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "pennivo-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    s_workDir = pattern + "/";
    // The folder goes when the process ends, however libFuzzer ends it.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_workDir, ignored);
    });
    testsupport::useShippedResources();
    engine::FileUtils::getInstance()->setWritablePath(s_workDir + "writable/");
    std::filesystem::create_directories(s_workDir + "writable/");
    engine::Director::getInstance()->setContentScaleFactor(testsupport::kShippedContentScale);
    engine::UserDefault::resetForTests();
    // A fixed clock keeps runs of the same input repeatable.
    engine::Clock::setManual(0, 1767225600);
    engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::NullAudioBackend>());
}

const std::string& workDir() { return s_workDir; }

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void drainAutorelease() {
    // Clearing the pool can release objects that put others into it, hence the repeats; the limit
    // of 8 keeps this from looping forever.
    for (int i = 0; i < 8 && engine::AutoreleasePool::getInstance()->size() > 0; ++i) {
        engine::AutoreleasePool::getInstance()->clear();
    }
}

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: check failed: %s\n", what);
    std::abort();
}

// Past the end it returns zero, so callers need no length check.
uint8_t Reader::byte() { return _pos < _size ? _data[_pos++] : 0; }

std::string Reader::text() {
    // The length is two bytes, low one first: 5 then 1 means 5 + 256 = 261.
    size_t length = byte();
    length |= static_cast<size_t>(byte()) << 8;
    // A length beyond the input is cut to what is left, so 261 with 3 bytes remaining gives 3.
    if (length > _size - std::min(_pos, _size)) length = _size - std::min(_pos, _size);
    std::string out(reinterpret_cast<const char*>(_data) + _pos, length);
    _pos += length;
    return out;
}

std::string Reader::rest() {
    std::string out;
    if (_pos < _size) out.assign(reinterpret_cast<const char*>(_data) + _pos, _size - _pos);
    _pos = _size;
    return out;
}

}  // namespace fuzz
