/*
 * Sits between the game and a replaceable sound backend. Calls that load or start a file first
 * resolve the path and stop there when nothing is found; numeric arguments are brought into range
 * before they are forwarded. The engine tracks the music state itself, from the calls made and the
 * result of each play, and does not ask the backend for it. Failures go through one logging helper
 * that remembers what it has already said.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

AudioEngine* s_instance = nullptr;

float clampOr(float value, float low, float high, float fallback) {
    // Infinities take the fallback too, not the nearest limit: an infinite pan becomes 0 (centre),
    // while a pan of 3 becomes 1.
    if (!std::isfinite(value)) return fallback;
    return std::min(high, std::max(low, value));
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (s_instance == nullptr) s_instance = new AudioEngine();
    return s_instance;
}

void AudioEngine::destroyInstance() {
    // Pointers from an earlier getInstance or getBackend dangle after this.
    delete s_instance;
    s_instance = nullptr;
}

AudioEngine::AudioEngine() : _backend(std::make_unique<NullAudioBackend>()) {}

AudioEngine::~AudioEngine() = default;

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // The assignment destroys the previous backend, so play ids it gave out mean nothing to the
    // new one. _reported is kept: a failure already logged stays quiet under the new backend.
    _backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    _musicState = MusicState::STOPPED;
    _musicVolume = 1.0f;
}

void AudioEngine::preloadEffect(const std::string& path) {
    std::string fullPath = resolve(path);
    if (fullPath.empty()) return;
    if (!_backend->preloadEffect(path, fullPath)) reportOnce("cannot load effect", path);
}

void AudioEngine::unloadEffect(const std::string& path) {
    // Unloading needs no file: the backend frees whatever it holds under this path.
    _backend->unloadEffect(path, FileUtils::getInstance()->fullPathForFilename(path));
}

unsigned int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::string fullPath = resolve(path);
    if (fullPath.empty()) return 0;
    if (!std::isfinite(pitch) || pitch <= 0.f) pitch = 1.0f;
    unsigned int soundId =
        _backend->playEffect(path, fullPath, loop, pitch, clampOr(pan, -1.f, 1.f, 0.f), clampOr(gain, 0.f, 1.f, 1.f));
    if (soundId == 0) reportOnce("cannot play effect", path);
    return soundId;
}

void AudioEngine::stopEffect(unsigned int soundId) {
    if (soundId == 0) return;
    _backend->stopEffect(soundId);
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    std::string fullPath = resolve(path);
    if (fullPath.empty()) return;
    if (!_backend->preloadBackgroundMusic(path, fullPath)) reportOnce("cannot load music", path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    std::string fullPath = resolve(path);
    if (fullPath.empty()) return;
    // The state changes only on success, so a failed play during a pause still reads as paused.
    if (_backend->playBackgroundMusic(path, fullPath, loop)) {
        _musicState = MusicState::PLAYING;
    } else {
        reportOnce("cannot play music", path);
    }
}

void AudioEngine::pauseBackgroundMusic() {
    _backend->pauseBackgroundMusic();
    // The call is forwarded in any state, but only PLAYING may become PAUSED; otherwise pausing
    // after a stop would make the music count as current again.
    if (_musicState == MusicState::PLAYING) _musicState = MusicState::PAUSED;
}

void AudioEngine::resumeBackgroundMusic() {
    _backend->resumeBackgroundMusic();
    if (_musicState == MusicState::PAUSED) _musicState = MusicState::PLAYING;
}

void AudioEngine::stopBackgroundMusic() {
    _backend->stopBackgroundMusic();
    _musicState = MusicState::STOPPED;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // NaN has to be caught before the clamp, which cannot order it. Infinities do clamp, so
    // +infinity gives 1.
    if (std::isnan(volume)) {
        log("AUDIO: music volume NaN ignored");
        return;
    }
    _musicVolume = std::min(1.f, std::max(0.f, volume));
    _backend->setBackgroundMusicVolume(_musicVolume);
}

std::string AudioEngine::resolve(const std::string& path) {
    std::string fullPath = path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) reportOnce("file not found", path);
    return fullPath;
}

void AudioEngine::reportOnce(const std::string& what, const std::string& path) {
    // The key joins message and path, so one file can be logged once as not found and once more as
    // not playable.
    if (!_reported.insert(what + "\n" + path).second) return;
    log("AUDIO: %s: \"%s\"", what.c_str(), path.c_str());
}

}  // namespace engine
