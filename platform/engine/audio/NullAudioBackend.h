#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

/// One call that reached the null backend.
struct AudioCall {
    /// The call's name: "preloadEffect", "unloadEffect", "playEffect", "stopEffect",
    /// "preloadBackgroundMusic", "playBackgroundMusic", "pauseBackgroundMusic",
    /// "resumeBackgroundMusic", "stopBackgroundMusic" or "setBackgroundMusicVolume".
    std::string name;
    /// The path as the game wrote it ("" for calls without a file).
    std::string path;
    bool loop = false;
    float pitch = 0.f;
    float pan = 0.f;
    float gain = 0.f;
    /// The volume of "setBackgroundMusicVolume".
    float volume = 0.f;
    /// The id a play returned (0 = failed) or the id a stop was given.
    unsigned int soundId = 0;
    /// False when the call failed (a file marked undecodable).
    bool succeeded = true;
};

/// The default backend: plays nothing and records every call in order, for tests.
/// Plays get increasing ids from 1.
class NullAudioBackend : public AudioBackend {
public:
    bool preloadEffect(const std::string& path, const std::string& fullPath) override;
    void unloadEffect(const std::string& path, const std::string& fullPath) override;
    unsigned int playEffect(const std::string& path, const std::string& fullPath, bool loop, float pitch, float pan,
                            float gain) override;
    void stopEffect(unsigned int soundId) override;
    bool preloadBackgroundMusic(const std::string& path, const std::string& fullPath) override;
    bool playBackgroundMusic(const std::string& path, const std::string& fullPath, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;

    /// Every call so far, in order.
    const std::vector<AudioCall>& calls() const { return _calls; }
    /// The names of the calls so far, in order.
    std::vector<std::string> callNames() const;
    void clearCalls() { _calls.clear(); }

    /// Test hook: loads and plays of `path` (as the game wrote it) fail from now on, as an
    /// undecodable file would.
    void markUndecodable(const std::string& path) { _undecodable.insert(path); }

private:
    AudioCall& add(const std::string& name, const std::string& path);

    std::vector<AudioCall> _calls;
    std::set<std::string> _undecodable;
    unsigned int _nextId = 1;
};

}  // namespace engine
