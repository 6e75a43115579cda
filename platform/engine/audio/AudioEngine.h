#pragma once

#include <memory>
#include <set>
#include <string>

namespace engine {

class AudioBackend;

/// The process-wide audio engine: sound effects by file with play ids, and one background
/// music track with play, pause, resume, stop and volume.
///
/// Paths are resource names looked up through `FileUtils` (absolute paths are used as
/// they are). A file that does not exist is never handed to the backend: the call fails
/// (a play returns 0) and the path is logged once. The sound itself comes from the
/// backend: by default a `NullAudioBackend`, which records every call for tests.
/// Main thread only.
class AudioEngine {
public:
    /// The engine, created on first use with a null backend.
    static AudioEngine* getInstance();
    /// Drops the engine and its backend (tests; the next `getInstance` starts afresh).
    static void destroyInstance();

    /// Replaces the backend (null = a new `NullAudioBackend`). The music state starts again:
    /// stopped, volume 1.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    /// The current backend (never null; owned by the engine).
    AudioBackend* getBackend() const { return _backend.get(); }

    /// Loads an effect ahead of its first play.
    void preloadEffect(const std::string& path);
    /// Stops every play of an effect and frees it.
    void unloadEffect(const std::string& path);
    /// Starts one play of an effect: pitch 1 = normal (non-positive = 1), pan -1 (left) to 1
    /// (right), gain 0 to 1 (both clamped). Returns the play id, > 0, or 0 on failure.
    unsigned int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    /// Stops one play; 0 and unknown ids are ignored.
    void stopEffect(unsigned int soundId);

    /// Loads a music file ahead of its first play.
    void preloadBackgroundMusic(const std::string& path);
    /// Replaces the current track and plays `path` from the start. A missing or unplayable
    /// file leaves the current music as it was.
    void playBackgroundMusic(const std::string& path, bool loop = true);
    /// Pauses the music; it keeps its place.
    void pauseBackgroundMusic();
    /// Resumes paused music where it was.
    void resumeBackgroundMusic();
    /// Stops the music.
    void stopBackgroundMusic();
    /// Music volume from 0 (silent, the track keeps running) to 1; clamped, NaN ignored.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return _musicVolume; }
    /// True while a track is started and not stopped, so also while it is paused (a paused
    /// track is still the current one and `resumeBackgroundMusic` continues it) and while
    /// the volume is 0. False before the first play, after `stopBackgroundMusic` and when
    /// the last play failed.
    bool isBackgroundMusicPlaying() const { return _musicState != MusicState::STOPPED; }
    /// True while the current track is paused (it still counts as current above).
    bool isBackgroundMusicPaused() const { return _musicState == MusicState::PAUSED; }

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    enum class MusicState { STOPPED, PLAYING, PAUSED };

    AudioEngine();
    ~AudioEngine();

    /// The file's full path, or "" (logged once per path) when it does not exist.
    std::string resolve(const std::string& path);
    /// Logs `what` for `path` the first time only.
    void reportOnce(const std::string& what, const std::string& path);

    std::unique_ptr<AudioBackend> _backend;
    MusicState _musicState = MusicState::STOPPED;
    float _musicVolume = 1.0f;
    std::set<std::string> _reported;
};

}  // namespace engine
