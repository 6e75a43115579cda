#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace host {

/// The desktop's real sound: effects as SDL_mixer chunks on mixing channels, the music as
/// one SDL_mixer music stream (Ogg Vorbis, MP3, WAV). Effects are decoded once per file and
/// kept until unloaded. Pan and gain are applied per play; SDL_mixer has no pitch control,
/// so the pitch is ignored (logged once). Main thread only.
class SdlMixerAudioBackend : public engine::AudioBackend {
public:
    /// A backend on the default audio device (SDL's audio driver, e.g. SDL_AUDIODRIVER=dummy
    /// for none); null with one log line ("audio:") when there is no sound output or the
    /// device cannot be opened, so the caller keeps the null backend.
    static std::unique_ptr<SdlMixerAudioBackend> create();

    /// Where a machine can play sound from: the ALSA device folder, the user's runtime folder
    /// (sound-server sockets), $PULSE_SERVER and $SDL_AUDIODRIVER.
    struct SoundOutputs {
        std::string alsaDeviceDir = "/dev/snd";
        std::string runtimeDir;
        std::string pulseServer;
        std::string driverOverride;
        /// The values of this process's environment.
        static SoundOutputs fromEnvironment();
    };
    /// Whether any sound output is there: a named SDL driver, a PulseAudio or PipeWire server,
    /// or an ALSA playback device. Without one SDL is not asked, because its ALSA probe
    /// prints a screenful of errors on machines without sound.
    static bool hasSoundOutput(const SoundOutputs& outputs);
    /// Stops every sound and closes the device.
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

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

    /// True while the play `soundId` is still sounding.
    bool isEffectPlaying(unsigned int soundId) const;
    /// True while music is playing and not paused.
    bool isMusicPlaying() const;
    /// Effects decoded and kept.
    size_t getLoadedEffectCount() const { return _chunks.size(); }

private:
    SdlMixerAudioBackend() = default;
    /// The decoded effect, loading it on first use; null when it cannot be decoded.
    void* chunkFor(const std::string& fullPath);
    /// The loaded music of a file, loading it on first use; null when it cannot be decoded.
    void* musicFor(const std::string& fullPath);

    std::map<std::string, void*> _chunks;  // full path → Mix_Chunk
    std::map<std::string, void*> _music;   // full path → Mix_Music
    std::vector<unsigned int> _channelPlay;  // channel → id of the play that last used it
    unsigned int _nextId = 1;
    bool _warnedPitch = false;
};

}  // namespace host
