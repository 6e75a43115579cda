#pragma once

#include <string>

namespace engine {

/// What plays the sound behind `AudioEngine`: the null backend (records calls, plays
/// nothing) or a real one (SDL2_mixer on the desktop). `AudioEngine` checks that files
/// exist and keeps the music state; a backend only loads and plays. Every call gets the
/// path as the game wrote it and the full path it resolved to. Main thread only.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// Decodes an effect file ahead of its first play; false when it cannot be decoded.
    virtual bool preloadEffect(const std::string& path, const std::string& fullPath) = 0;
    /// Stops every play of the effect and frees it.
    virtual void unloadEffect(const std::string& path, const std::string& fullPath) = 0;
    /// Starts one play (pitch 1 = normal, pan -1 left to 1 right, gain 0 to 1); an id > 0,
    /// never reused while the backend lives, or 0 when it cannot play.
    virtual unsigned int playEffect(const std::string& path, const std::string& fullPath, bool loop, float pitch,
                                    float pan, float gain) = 0;
    /// Stops one play; an unknown or finished id is ignored.
    virtual void stopEffect(unsigned int soundId) = 0;

    /// Decodes a music file ahead of its first play; false when it cannot be decoded.
    virtual bool preloadBackgroundMusic(const std::string& path, const std::string& fullPath) = 0;
    /// Replaces the current track and plays it from the start; false when it cannot play,
    /// and then the current track goes on as it was.
    virtual bool playBackgroundMusic(const std::string& path, const std::string& fullPath, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic() = 0;
    /// Music volume, 0 (silent, still running) to 1.
    virtual void setBackgroundMusicVolume(float volume) = 0;
};

}  // namespace engine
