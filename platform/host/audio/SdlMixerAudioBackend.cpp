#include "host/audio/SdlMixerAudioBackend.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace host {

// `alsaDeviceDir` is not read from the environment and keeps its default from the struct.
SdlMixerAudioBackend::SoundOutputs SdlMixerAudioBackend::SoundOutputs::fromEnvironment() {
    SoundOutputs outputs;
    auto env = [](const char* name) {
        // `getenv` returns null for an unset variable, and a `std::string` must not be built from
        // null. Unset and empty therefore look the same to `hasSoundOutput`.
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    outputs.runtimeDir = env("XDG_RUNTIME_DIR");
    outputs.pulseServer = env("PULSE_SERVER");
    outputs.driverOverride = env("SDL_AUDIODRIVER");
    return outputs;
}

// Goes from the cheapest evidence to the dearest: environment values, then server sockets, then a
// scan of the device folder. The file system calls take an `error_code`, so an unreadable path
// counts as "not there" instead of throwing.
bool SdlMixerAudioBackend::hasSoundOutput(const SoundOutputs& outputs) {
    namespace fs = std::filesystem;
    // Any named driver is enough, even "dummy", so a run without hardware can still get a backend.
    if (!outputs.driverOverride.empty() || !outputs.pulseServer.empty()) return true;
    std::error_code ec;
    if (!outputs.runtimeDir.empty()) {
        for (const char* socket : {"pulse/native", "pipewire-0"}) {
            if (fs::exists(fs::path(outputs.runtimeDir) / socket, ec)) return true;
        }
    }
    if (outputs.alsaDeviceDir.empty() || !fs::is_directory(outputs.alsaDeviceDir, ec)) return false;
    // A folder that cannot be opened gives an iterator equal to `end`; an error while stepping
    // ends the scan through `ec`.
    for (fs::directory_iterator it(outputs.alsaDeviceDir, ec), end; !ec && it != end; it.increment(ec)) {
        // For example "pcmC0D0p" matches, while the capture device "pcmC0D0c" and "controlC0" do
        // not.
        const std::string name = it->path().filename().string();
        // Playback devices are "pcmC<card>D<device>p".
        if (name.rfind("pcmC", 0) == 0 && !name.empty() && name.back() == 'p') return true;
    }
    return false;
}

}  // namespace host

#ifdef PENNIVO_HAVE_SDL_MIXER

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace host {

namespace {

constexpr int kMixingChannels = 32;

// Maps a gain of 0 to 1 onto SDL_mixer's 0 to 128: 0.5 gives 64, and 1.5 gives 192, which is
// capped at 128. The negated test also sends NaN to 0, which `value <= 0.f` would let through.
int toMixVolume(float value) {
    if (!(value > 0.f)) return 0;
    return std::min(MIX_MAX_VOLUME, static_cast<int>(std::lround(value * MIX_MAX_VOLUME)));
}

}  // namespace

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::create() {
    if (!hasSoundOutput(SoundOutputs::fromEnvironment())) {
        engine::log("audio: no sound device; the game stays silent");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("audio: no audio device (%s); the game stays silent", SDL_GetError());
        return nullptr;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log("audio: the audio device cannot be opened (%s); the game stays silent", Mix_GetError());
        // The error text is logged before this, and the steps already taken are undone in reverse
        // order, since no backend exists yet whose destructor would do it.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlMixerAudioBackend> backend(new SdlMixerAudioBackend());
    // One slot per channel that SDL_mixer really allocated, which is the number it returns. 0
    // marks a channel without a play, which is why ids start at 1.
    backend->_channelPlay.assign(static_cast<size_t>(Mix_AllocateChannels(kMixingChannels)), 0u);
    engine::log("audio: SDL_mixer on the \"%s\" driver", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    return backend;
}

// Playback stops first, because chunks and music must not be freed while the mixer reads them, and
// they are freed before the device closes.
SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : _chunks) Mix_FreeChunk(static_cast<Mix_Chunk*>(entry.second));
    for (auto& entry : _music) Mix_FreeMusic(static_cast<Mix_Music*>(entry.second));
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The map keeps ownership, so callers must not free the result. A failure is not stored: the next
// call for that path tries the file again.
void* SdlMixerAudioBackend::chunkFor(const std::string& fullPath) {
    auto it = _chunks.find(fullPath);
    if (it != _chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) {
        engine::log("audio: cannot decode the effect \"%s\": %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    _chunks[fullPath] = chunk;
    return chunk;
}

void* SdlMixerAudioBackend::musicFor(const std::string& fullPath) {
    auto it = _music.find(fullPath);
    if (it != _music.end()) return it->second;
    Mix_Music* music = Mix_LoadMUS(fullPath.c_str());
    if (!music) {
        engine::log("audio: cannot decode the music \"%s\": %s", fullPath.c_str(), Mix_GetError());
        return nullptr;
    }
    // Nothing removes a single entry, so loaded music stays in memory until the backend is
    // destroyed.
    _music[fullPath] = music;
    return music;
}

bool SdlMixerAudioBackend::preloadEffect(const std::string&, const std::string& fullPath) {
    return chunkFor(fullPath) != nullptr;
}

void SdlMixerAudioBackend::unloadEffect(const std::string&, const std::string& fullPath) {
    auto it = _chunks.find(fullPath);
    if (it == _chunks.end()) return;
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(it->second);
    // A chunk must not be freed while a channel plays it.
    for (int channel = 0; channel < static_cast<int>(_channelPlay.size()); ++channel) {
        if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) Mix_HaltChannel(channel);
    }
    Mix_FreeChunk(chunk);
    _chunks.erase(it);
}

// Returns the id of the new play, or 0 when nothing was started. An effect that was not preloaded
// is decoded here, during the call.
unsigned int SdlMixerAudioBackend::playEffect(const std::string&, const std::string& fullPath, bool loop,
                                              float pitch, float pan, float gain) {
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(chunkFor(fullPath));
    if (!chunk) return 0;
    if (pitch != 1.f && !_warnedPitch) {
        _warnedPitch = true;
        engine::log("audio: effect pitch is not supported by SDL_mixer; effects play at their own pitch");
    }
    // -1 asks for the first free channel. The last argument counts repeats after the first pass,
    // so 0 plays once.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    // The channel is used as an index into `_channelPlay` below, so one outside the table is
    // halted and reported like a full mixer.
    if (channel < 0 || channel >= static_cast<int>(_channelPlay.size())) {
        if (channel >= 0) Mix_HaltChannel(channel);
        engine::log("audio: no free channel for \"%s\"", fullPath.c_str());
        return 0;
    }
    Mix_Volume(channel, toMixVolume(gain));
    // Only the side away from the sound is lowered. Pan 0 gives 255 on both sides, pan 0.5 gives
    // left 128 and right 255, and pan -1 silences the right. A pan that is not finite counts as
    // centre.
    const float p = std::max(-1.f, std::min(1.f, std::isfinite(pan) ? pan : 0.f));
    const auto left = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.f * std::min(1.f, 1.f + p)));
    Mix_SetPanning(channel, left, right);
    const unsigned int id = _nextId++;
    // Overwrites the id of the play that used this channel before, so that older id is no longer
    // found.
    _channelPlay[static_cast<size_t>(channel)] = id;
    return id;
}

void SdlMixerAudioBackend::stopEffect(unsigned int soundId) {
    if (soundId == 0) return;
    for (size_t channel = 0; channel < _channelPlay.size(); ++channel) {
        if (_channelPlay[channel] != soundId) continue;
        // A channel that moved on to a later play is left alone (that play has another id).
        Mix_HaltChannel(static_cast<int>(channel));
        // Forgets the id, so a second stop finds nothing. An effect that ends by itself keeps its
        // id in the slot until the channel is used again.
        _channelPlay[channel] = 0;
        return;
    }
}

bool SdlMixerAudioBackend::isEffectPlaying(unsigned int soundId) const {
    if (soundId == 0) return false;
    for (size_t channel = 0; channel < _channelPlay.size(); ++channel) {
        // A matching slot only says that no later play took the channel; the mixer tells whether
        // the sound has ended.
        if (_channelPlay[channel] == soundId) return Mix_Playing(static_cast<int>(channel)) != 0;
    }
    return false;
}

bool SdlMixerAudioBackend::preloadBackgroundMusic(const std::string&, const std::string& fullPath) {
    return musicFor(fullPath) != nullptr;
}

bool SdlMixerAudioBackend::playBackgroundMusic(const std::string&, const std::string& fullPath, bool loop) {
    Mix_Music* music = static_cast<Mix_Music*>(musicFor(fullPath));
    if (!music) return false;  // the current track goes on
    // Unlike the repeat count for effects, this one counts passes, so 1 plays the track once.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        engine::log("audio: cannot play the music \"%s\": %s", fullPath.c_str(), Mix_GetError());
        return false;
    }
    return true;
}

void SdlMixerAudioBackend::pauseBackgroundMusic() { Mix_PauseMusic(); }

void SdlMixerAudioBackend::resumeBackgroundMusic() { Mix_ResumeMusic(); }

void SdlMixerAudioBackend::stopBackgroundMusic() { Mix_HaltMusic(); }

void SdlMixerAudioBackend::setBackgroundMusicVolume(float volume) { Mix_VolumeMusic(toMixVolume(volume)); }

// `Mix_PlayingMusic` stays nonzero while music is paused, hence the second test.
bool SdlMixerAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }

}  // namespace host

#else  // no SDL2_mixer in this build

#include "engine/base/Log.h"

namespace host {

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::create() {
    engine::log("audio: this build has no SDL2_mixer; the game stays silent");
    return nullptr;
}
SdlMixerAudioBackend::~SdlMixerAudioBackend() = default;
bool SdlMixerAudioBackend::preloadEffect(const std::string&, const std::string&) { return false; }
void SdlMixerAudioBackend::unloadEffect(const std::string&, const std::string&) {}
// 0 is the same "nothing started" answer the SDL_mixer branch gives.
unsigned int SdlMixerAudioBackend::playEffect(const std::string&, const std::string&, bool, float, float, float) {
    return 0;
}
void SdlMixerAudioBackend::stopEffect(unsigned int) {}
bool SdlMixerAudioBackend::isEffectPlaying(unsigned int) const { return false; }
bool SdlMixerAudioBackend::preloadBackgroundMusic(const std::string&, const std::string&) { return false; }
bool SdlMixerAudioBackend::playBackgroundMusic(const std::string&, const std::string&, bool) { return false; }
void SdlMixerAudioBackend::pauseBackgroundMusic() {}
void SdlMixerAudioBackend::resumeBackgroundMusic() {}
void SdlMixerAudioBackend::stopBackgroundMusic() {}
void SdlMixerAudioBackend::setBackgroundMusicVolume(float) {}
bool SdlMixerAudioBackend::isMusicPlaying() const { return false; }
void* SdlMixerAudioBackend::chunkFor(const std::string&) { return nullptr; }
void* SdlMixerAudioBackend::musicFor(const std::string&) { return nullptr; }

}  // namespace host

#endif  // PENNIVO_HAVE_SDL_MIXER
