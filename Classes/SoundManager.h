#pragma once

#include <string>

#include "engine/base/Value.h"

/// The process-wide player of the game's effects and of its one looped background music,
/// on the engine's audio engine. Keeps the sound and music switches in the stored settings
/// ("PENNIVOSoundKey", "PENNIVOMusicKey", both on by default). With sound off no effect is
/// played, preloaded, unloaded or stopped; with music off the track runs at volume 0.
/// Created on first use, never destroyed. Main thread only.
class SoundManager {
public:
    /// The instance; created and loaded (loadData) on first use.
    static SoundManager* getInstance();

    /// Seeds the process-wide random stream with the wall-clock seconds, reads both switches
    /// and sets the music volume (1 with music on, 0 with it off).
    void loadData();

    bool getMusicOn() const { return _musicOn; }
    bool getSoundOn() const { return _soundOn; }
    /// Stores and flushes the music switch and applies it to the music volume at once.
    void setMusicState(bool on);
    /// Stores and flushes the sound switch; effects already playing go on.
    void setSoundState(bool on);

    /// Plays "audio/ogg/<name>.ogg" once and remembers its play id under the name.
    void playEffect(const char* name);
    /// Stops the play remembered under the name (when its id is above 0).
    void stopEffect(const char* name);
    /// Plays one random numbered variant "audio/ogg/<name>_<k>.ogg", min <= k <= max.
    void playRandomEffect(const char* name, int min, int max);
    /// The click of every button: one of click_1, click_2, click_3.
    void playButtonEffect();
    void preloadEffect(const char* name);
    void unloadEffect(const char* name);

    /// Loads "audio/background.mp3" ahead of its first play.
    void preloadBackgroundMusic();
    /// Starts the looped music unless a track is playing; a paused track is resumed.
    void playBackgroundMusic();
    /// Pauses the music when a track is current.
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();

    /// The file of an effect: "audio/ogg/<name>_<variant>.ogg" for variant > 0, else
    /// "audio/ogg/<name>.ogg".
    std::string getNameForEffectName(const char* name, int variant) const;

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

private:
    SoundManager() = default;

    bool _musicOn = true;
    bool _soundOn = true;
    /// Effect name → play id of its last play by playEffect; -1 after stopEffect.
    engine::ValueMap _effects;
};
