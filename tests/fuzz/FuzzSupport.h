#pragma once

// What every fuzz target shares: the engine set up once per process as the game's tests set it
// up (a 720 × 960 frame of 384 × 512 points, the shipped resources, a temporary writable
// directory, a frozen clock, silent audio and a silent log), and a failing check that aborts so
// the fuzzer keeps the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Value.h"

namespace engine {
class SpriteFrame;
}  // namespace engine

namespace fuzz {

/// Sets the engine up on the first call; later calls do nothing.
void setUpEngineOnce();
/// Ends every scene (its schedules, actions and listeners) and sets the view and the content
/// scale up again as `setUpEngineOnce` left them, for the next input.
void endScenes();
/// The process's temporary folder, with a trailing "/".
const std::string& workDir();
/// Writes `size` bytes to `path`, creating its folders.
void writeFile(const std::string& path, const uint8_t* data, size_t size);
/// Puts `folder` (with a trailing "/") first in the engine's search paths, once.
void searchFirst(const std::string& folder);
/// Seeds made from a shipped file when a target is built: when the environment names a seed
/// folder (PENNIVO_FUZZ_WRITE_SEEDS) and the last argument a file, empties the folder, hands it
/// and the file's text to `write` and ends the process.
void writeSeedsWhenAsked(int argc, char** argv, void (*write)(const std::string& folder, const std::string& text));
/// Writes one seed: the choice bytes, then `text`.
void writeSeed(const std::string& folder, const std::string& name, const std::vector<uint8_t>& choice,
               const std::string& text);
/// A frame of the sprite-frame cache holds finite numbers and a positive size and lies inside
/// `extent` (the size its rect is measured in, with half a unit of slack).
void checkFrameInside(const engine::SpriteFrame& frame, const engine::Size& extent);
/// Releases what the frame's autorelease pool holds.
void drainAutorelease();
/// Aborts with `what` when `condition` is false (asserts may be compiled out; this is not).
void check(bool condition, const char* what);

/// The value as the property-list writer's rules make it: NONE left out, floats as reals, NULs
/// left out of texts and keys (a key without NUL wins over one that equals it once NULs are
/// left out), containers nested beyond the writer's limit left out.
engine::Value plistAsWritten(const engine::Value& value);
/// Equal values, where two NaN reals count as equal.
bool sameValue(const engine::Value& a, const engine::Value& b);

/// Reads a fuzz input as a sequence of pieces: a byte, or a piece of text prefixed by its
/// 16-bit little-endian length. Reading past the end gives zeros and empty texts.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool empty() const { return _pos >= _size; }
    uint8_t byte();
    std::string text();
    /// Everything not read yet.
    std::string rest();

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};

}  // namespace fuzz

#define FUZZ_CHECK(condition) ::fuzz::check((condition), #condition)
